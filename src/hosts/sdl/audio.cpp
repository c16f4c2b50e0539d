// The SDL host's audio: the speaker's samples through an SDL device, closed while silent.
#include <atomic>
#include <string>

#include "hosts/sdl/private/sdl_host.h"
#include "system/diagnostics.h"

namespace sdl_host {

Audio audio;

namespace {

// Set by the speaker on the audio thread when nothing is left to play; cleared by a wake.
std::atomic<bool> audio_drained{false};
// The output closes once it has had nothing to play for this long (a tune's rests are within
// the tune, so they do not count). Closed, its thread no longer wakes dozens of times a second.
constexpr uint64_t audio_sleep_after_ms = 500;
// While the output plays, the speaker's word that it drained is looked at this often.
constexpr uint64_t audio_check_ms = 100;

// Runs on SDL's audio thread; audio.render and audio.rate_hz are set before the device
// starts and stay until it is closed.
void audio_callback(void*, Uint8* stream, int length_bytes) {
  audio.render(reinterpret_cast<int16_t*>(stream), length_bytes / 2, audio.rate_hz);
}

}  // namespace

bool start_audio_subsystem() {
  return SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// Only what was started: quitting audio also lets go of SDL's events, which the window may
// still need.
void stop_audio_subsystem() {
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SDL_AudioDeviceID open_audio_device(int desired_rate_hz, SDL_AudioSpec* granted) {
  SDL_AudioSpec wanted{};
  wanted.freq = desired_rate_hz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  wanted.callback = audio_callback;
  return SDL_OpenAudioDevice(nullptr, 0, &wanted, granted, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
}

void pause_idle_audio() {
  if (!audio.render || audio.asleep) return;
  output_advance();
  if (!audio.device) return;
  if (!audio_drained.load()) {
    audio.drained_seen = false;
    return;
  }
  const uint64_t now_ms = host_now_ms();
  if (!audio.drained_seen) {
    audio.drained_seen = true;
    audio.drained_seen_ms = now_ms;
    timing_note("drained", 0);
  } else if (now_ms - audio.drained_seen_ms >= audio_sleep_after_ms) {
    timing_note("rest", 0);
    output_rest();
    audio.asleep = true;
  }
}

uint64_t audio_wake_in_ms() {
  if (audio.waking) return audio_check_ms;
  if (!audio.device || audio.asleep) return host_wait_forever;
  if (!audio.drained_seen) return audio_check_ms;
  const uint64_t rest_ms = audio.drained_seen_ms + audio_sleep_after_ms;
  const uint64_t now_ms = host_now_ms();
  return rest_ms > now_ms ? rest_ms - now_ms : 0;
}

}  // namespace sdl_host

using namespace sdl_host;

bool host_audio_open(int desired_rate_hz, AudioRender render, int* granted_rate_hz) {
  if (audio.device || audio.asleep || audio.waking || !render || desired_rate_hz <= 0) return false;
  audio.render = render;
  SDL_AudioSpec granted{};
  granted.freq = desired_rate_hz;
  std::string reason;
  if (output_opens_on_wake()) {
    audio.asleep = true;  // nothing is started yet, so there is nothing to quiet
  } else {
    QuietStderr quiet;
    if (!start_audio_subsystem()) {
      reason = SDL_GetError();
    } else {
      audio.device = open_audio_device(desired_rate_hz, &granted);
      if (!audio.device) {
        reason = SDL_GetError();
        stop_audio_subsystem();
      }
    }
  }
  const bool opened = audio.device || audio.asleep;
  if (!opened) report_problem("no sound device (" + reason + "): the game plays silent");
  if (!opened && SDL_AudioInit("dummy") == 0) {
    // No sound card: SDL does not fall back by itself, and the program must still run.
    audio.dummy_driver = true;
    audio.device = open_audio_device(desired_rate_hz, &granted);
    if (!audio.device) {
      SDL_AudioQuit();
      audio.dummy_driver = false;
    }
  }
  if (!audio.device && !audio.asleep) {
    audio.render = nullptr;
    return false;
  }
  audio.rate_hz = granted.freq;
  if (granted_rate_hz) *granted_rate_hz = granted.freq;
  audio_drained.store(false);
  output_opened();
  if (audio.device) SDL_PauseAudioDevice(audio.device, 0);
  return true;
}

void host_audio_wake() {
  audio_drained.store(false);
  audio.drained_seen = false;
  if (!audio.asleep) return;
  audio.asleep = false;
  output_wake();
}

void host_audio_drained() { audio_drained.store(true); }

void host_audio_close() {
  if (!audio.device && !audio.asleep && !audio.waking && !audio.dummy_driver) return;
  if (audio.device) SDL_CloseAudioDevice(audio.device);
  output_closed();
  if (audio.dummy_driver) {
    SDL_AudioQuit();
  } else {
    stop_audio_subsystem();
  }
  audio = Audio{};
  quit_sdl_when_idle();
}
