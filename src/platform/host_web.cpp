// The browser's side of the SDL host; see host_web.h.
#include "platform/host_web.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>

namespace {

// clang-format off
EM_ASYNC_JS(void, sleep_until_woken, (int timeout_ms), {
  await new Promise(function(resolve) {
    function wake() {
      clearTimeout(timer);
      Module.skrandelWake = null;
      resolve();
    }
    var timer = setTimeout(wake, timeout_ms);
    Module.skrandelWake = wake;
  });
});

EM_JS(void, wake_sleeper, (), {
  if (Module.skrandelWake) Module.skrandelWake();
});

EM_JS(int, page_num_lock, (), {
  return Module.skrandelNumLock ? 1 : 0;
});

// SDL keeps its one AudioContext in Module.SDL2.
EM_JS(int, audio_context_running, (), {
  var context = Module.SDL2 && Module.SDL2.audioContext;
  return context && context.state === 'running' ? 1 : 0;
});

EM_JS(void, audio_context_suspend, (), {
  var context = Module.SDL2 && Module.SDL2.audioContext;
  if (context && context.state === 'running') context.suspend();
});

EM_JS(void, audio_context_resume, (), {
  var context = Module.SDL2 && Module.SDL2.audioContext;
  if (context && context.state === 'suspended') context.resume();
});
// clang-format on

int wake_on_event(void*, SDL_Event*) {
  wake_sleeper();
  return 0;
}

// Silence this long from the device rests it; an idle audio graph costs the tab processor time.
constexpr int rest_after_silent_ms = 1000;
// A sample this close to zero is silence (the speaker's filters leave a tiny tail).
constexpr int silent_amplitude = 2;
// After a resume is asked, the speaker waits this long for the device before the clock
// takes over again.
constexpr uint64_t resume_grace_ms = 250;
constexpr int drive_chunk_samples = 1024;

struct WebAudio {
  AudioRender speaker_render = nullptr;
  int rate_hz = 0;
  int silent_samples = 0;  // in a row, from the device
  bool resting = false;    // suspended by the host for silence
  bool resume_asked = false;
  uint64_t resume_asked_ms = 0;
  bool driving = false;  // the host clock advances the speaker
  uint64_t drive_start_ms = 0;
  int64_t driven_samples = 0;  // since drive_start_ms
};

WebAudio web_audio;

bool is_silent(const int16_t* samples, int count) {
  for (int i = 0; i < count; ++i) {
    if (std::abs(samples[i]) > silent_amplitude) return false;
  }
  return true;
}

void ask_resume() {
  audio_context_resume();
  web_audio.resting = false;
  web_audio.silent_samples = 0;
  web_audio.resume_asked = true;
  web_audio.resume_asked_ms = host_now_ms();
}

// Called by SDL's audio processing while the device runs.
void device_render(int16_t* samples, int count, int rate_hz) {
  web_audio.speaker_render(samples, count, rate_hz);
  if (!is_silent(samples, count)) {
    web_audio.silent_samples = 0;
    return;
  }
  web_audio.silent_samples += count;
  if (!web_audio.resting &&
      web_audio.silent_samples >= rate_hz / 1000 * rest_after_silent_ms) {
    web_audio.resting = true;
    audio_context_suspend();
  }
}

// Renders, and drops, what the device would have played up to now. A rested device wakes
// when a sound comes (a long pause inside a tune rests it too).
void drive_by_clock(uint64_t now_ms) {
  if (!web_audio.driving) {
    web_audio.driving = true;
    web_audio.drive_start_ms = now_ms;
    web_audio.driven_samples = 0;
    return;
  }
  const int64_t due_samples =
      static_cast<int64_t>(now_ms - web_audio.drive_start_ms) * web_audio.rate_hz / 1000;
  int16_t chunk[drive_chunk_samples];
  bool sounding = false;
  while (web_audio.driven_samples < due_samples) {
    const int64_t left = due_samples - web_audio.driven_samples;
    const int count = left < drive_chunk_samples ? static_cast<int>(left) : drive_chunk_samples;
    web_audio.speaker_render(chunk, count, web_audio.rate_hz);
    web_audio.driven_samples += count;
    sounding = sounding || !is_silent(chunk, count);
  }
  if (sounding && web_audio.resting) ask_resume();
}

}  // namespace

void web_host_setup() {
  // SDL would otherwise yield to the browser after every present.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
  SDL_AddEventWatch(wake_on_event, nullptr);
}

void web_sleep_until_event(int timeout_ms) {
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  sleep_until_woken(timeout_ms);
}

bool web_num_lock() { return page_num_lock() != 0; }

AudioRender web_audio_opened(AudioRender speaker_render, int rate_hz) {
  web_audio = WebAudio{};
  web_audio.speaker_render = speaker_render;
  web_audio.rate_hz = rate_hz;
  return device_render;
}

void web_audio_closed() { web_audio = WebAudio{}; }

void web_audio_advance() {
  if (!web_audio.speaker_render) return;
  const uint64_t now_ms = host_now_ms();
  if (audio_context_running()) {
    web_audio.driving = false;
    web_audio.resume_asked = false;
    return;
  }
  if (web_audio.resume_asked && now_ms - web_audio.resume_asked_ms < resume_grace_ms) {
    web_audio.driving = false;  // the tune waits for the device
    return;
  }
  web_audio.resume_asked = false;
  drive_by_clock(now_ms);
}

void web_audio_sound_queued() {
  if (web_audio.speaker_render && web_audio.resting) ask_resume();
}
