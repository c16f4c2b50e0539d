// The audio output on a desktop: resting closes SDL's device, waking opens it again.
#include <mutex>
#include <string>
#include <thread>

#include "hosts/sdl/private/sdl_host.h"
#include "system/diagnostics.h"

namespace sdl_host {

namespace {

// Closing a device waits for its thread and the sound server, tens of milliseconds (for ever
// if the server hangs): the game goes on meanwhile, and keys keep arriving. A tune cued before
// the close is over waits in the speaker's queue while the closing thread opens the device
// again itself, so that SDL never opens and closes at once and the main thread waits for
// neither.
std::thread closing;
std::mutex closing_lock;
// Guarded by closing_lock.
bool closing_done = false;
bool reopen_wanted = false;
// Left by the closing thread for the main thread; read once it is joined.
SDL_AudioDeviceID reopened = 0;
std::string reopen_error;

void finish_closing() {
  if (closing.joinable()) closing.join();
}

SDL_AudioDeviceID open_quietly(SDL_AudioSpec* granted) {
  QuietStderr quiet;
  return open_audio_device(audio.rate_hz, granted);
}

// The callback reads audio.rate_hz only once the device runs.
void start(SDL_AudioDeviceID device, const SDL_AudioSpec& granted) {
  audio.rate_hz = granted.freq;
  SDL_PauseAudioDevice(device, 0);
}

// Main thread, no close running: the device went away meanwhile, and the tunes go on through
// SDL's silent driver, which keeps their timing.
void play_silent(const std::string& reason) {
  if (audio.dummy_driver) return;
  report_problem("the sound device is gone (" + reason + "): the game plays silent");
  stop_audio_subsystem();
  if (SDL_AudioInit("dummy") != 0) return;
  audio.dummy_driver = true;
  SDL_AudioSpec granted{};
  audio.device = open_audio_device(audio.rate_hz, &granted);
  if (audio.device) start(audio.device, granted);
}

void close_and_reopen_if_asked(SDL_AudioDeviceID device) {
  SDL_CloseAudioDevice(device);
  timing_note_aside("rested", 0);
  {
    const std::lock_guard<std::mutex> hold(closing_lock);
    if (!reopen_wanted) {
      closing_done = true;
      return;
    }
  }
  SDL_AudioSpec granted{};
  const SDL_AudioDeviceID opened = open_quietly(&granted);
  if (opened) {
    start(opened, granted);
  } else {
    reopen_error = SDL_GetError();  // SDL keeps its errors per thread
  }
  reopened = opened;
  const std::lock_guard<std::mutex> hold(closing_lock);
  closing_done = true;
}

}  // namespace

void output_advance() {
  if (!audio.waking) return;
  {
    const std::lock_guard<std::mutex> hold(closing_lock);
    if (!closing_done) return;
  }
  finish_closing();  // over already
  audio.waking = false;
  audio.device = reopened;
  if (!audio.device) play_silent(reopen_error);
}

void output_rest() {
  finish_closing();  // a device is open only once the last close is over
  const SDL_AudioDeviceID device = audio.device;
  audio.device = 0;
  closing_done = false;
  reopen_wanted = false;
  reopened = 0;
  reopen_error.clear();
  closing = std::thread(close_and_reopen_if_asked, device);
}

void output_wake() {
  if (closing.joinable()) {
    const std::lock_guard<std::mutex> hold(closing_lock);
    if (!closing_done) {
      reopen_wanted = true;
      audio.waking = true;
      return;
    }
  }
  finish_closing();  // over already
  SDL_AudioSpec granted{};
  audio.device = open_quietly(&granted);
  if (audio.device) {
    start(audio.device, granted);
  } else {
    play_silent(SDL_GetError());
  }
}

void output_opened() {}

void output_closed() {
  finish_closing();
  if (audio.waking && reopened) SDL_CloseAudioDevice(reopened);
  audio.waking = false;
}

bool output_opens_on_wake() { return false; }

}  // namespace sdl_host
