// The audio output on a desktop: resting closes SDL's device, waking opens it again.
#include <string>
#include <thread>

#include "hosts/sdl/private/sdl_host.h"
#include "system/diagnostics.h"

namespace sdl_host {

namespace {

// Closing a device waits for its thread and the sound server, tens of milliseconds: the game
// goes on meanwhile, and keys keep arriving.
std::thread closing;

void finish_closing() {
  if (closing.joinable()) closing.join();
}

}  // namespace

void output_advance() {}

void output_rest() {
  finish_closing();
  const SDL_AudioDeviceID device = audio.device;
  audio.device = 0;
  closing = std::thread([device] {
    SDL_CloseAudioDevice(device);
    timing_note_aside("rested", 0);
  });
}

void output_wake() {
  finish_closing();
  SDL_AudioSpec granted{};
  {
    QuietStderr quiet;
    audio.device = open_audio_device(audio.rate_hz, &granted);
  }
  if (!audio.device && !audio.dummy_driver) {
    // The device went away meanwhile: the tunes go on through SDL's silent driver, which
    // keeps their timing.
    report_problem(std::string("the sound device is gone (") + SDL_GetError() +
                   "): the game plays silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_AudioInit("dummy") == 0) {
      audio.dummy_driver = true;
      audio.device = open_audio_device(audio.rate_hz, &granted);
    }
  }
  if (!audio.device) return;
  audio.rate_hz = granted.freq;
  SDL_PauseAudioDevice(audio.device, 0);
}

void output_opened() {}

void output_closed() { finish_closing(); }

bool output_opens_on_wake() { return false; }

}  // namespace sdl_host
