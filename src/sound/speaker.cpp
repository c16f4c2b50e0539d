// The speaker: the music player on the main thread fills one voice's queue, the host's audio
// thread renders it. Without an audio output the same voice is advanced by the host clock, so
// tunes keep their timing in silence.
#include "sound/speaker.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "kit/poll.h"
#include "sound/music.h"
#include "system/host.h"

namespace {

constexpr int desired_rate_hz = 48000;
constexpr int silent_rate_hz = 48000;
// A device whose callback stops running must not hold a waiting caller for ever.
constexpr uint64_t stall_ms = 1000;
// Waits re-check the queue at least this often (the device's clock is not the host's).
constexpr uint64_t wait_slice_ms = 100;

enum : int16_t {
  snd_not_open = -1,
  snd_bad_argument = -2,
  snd_bad_music = -3,
};

std::mutex voice_lock;
MusicVoice voice;  // guarded by voice_lock

// Main thread only.
bool opened = false;
bool device_open = false;
MusicSettings settings;
uint64_t silent_start_ms = 0;
int64_t silent_done_samples = 0;

void render(int16_t* samples, int count, int rate_hz) {
  std::lock_guard<std::mutex> hold(voice_lock);
  music_voice_render(voice, samples, count, rate_hz);
  // Told under the lock, so that a tune queued meanwhile is never taken for silence.
  if (music_voice_notes_left(voice) == 0) host_audio_drained();
}

// Without a device, brings the voice up to the host clock.
void catch_up() {
  if (!opened || device_open) return;
  int64_t due = static_cast<int64_t>((kit_now_ms() - silent_start_ms) * silent_rate_hz / 1000);
  std::lock_guard<std::mutex> hold(voice_lock);
  while (silent_done_samples < due && music_voice_notes_left(voice) > 0) {
    int chunk = static_cast<int>(std::min<int64_t>(due - silent_done_samples, 4096));
    music_voice_render(voice, nullptr, chunk, silent_rate_hz);
    silent_done_samples += chunk;
  }
  silent_done_samples = due;
}

// Through the kit's poll, until the queued tune has ended (never once quitting).
void wait_for_end() {
  uint64_t progress_ms = kit_now_ms();
  uint64_t progress_samples = 0;
  bool first = true;
  while (!kit_quit_requested()) {
    catch_up();
    double left_ms = 0;
    uint64_t rendered = 0;
    {
      std::lock_guard<std::mutex> hold(voice_lock);
      if (music_voice_notes_left(voice) == 0) return;
      left_ms = music_voice_ms_left(voice);
      rendered = voice.rendered_samples;
    }
    uint64_t now_ms = kit_now_ms();
    if (first || rendered != progress_samples) {
      first = false;
      progress_samples = rendered;
      progress_ms = now_ms;
    } else if (device_open && now_ms - progress_ms >= stall_ms) {
      std::lock_guard<std::mutex> hold(voice_lock);
      music_voice_stop(voice);
      return;
    }
    uint64_t wait_ms =
        std::clamp<uint64_t>(static_cast<uint64_t>(std::ceil(left_ms)), 1, wait_slice_ms);
    kit_wait_until_ms(now_ms + wait_ms);
  }
}

}  // namespace

int16_t snd_open(int16_t device) {
  (void)device;
  if (opened) return 0;
  {
    std::lock_guard<std::mutex> hold(voice_lock);
    voice = MusicVoice{};
    voice.timeline.reserve(256);
  }
  settings = MusicSettings{};
  int granted_rate_hz = 0;
  device_open = host_audio_open(desired_rate_hz, render, &granted_rate_hz);
  silent_start_ms = kit_now_ms();
  silent_done_samples = 0;
  opened = true;
  return 0;
}

int16_t snd_close(int16_t device) {
  (void)device;
  if (!opened) return 0;
  snd_stop(1);
  if (device_open) host_audio_close();
  device_open = false;
  opened = false;
  return 0;
}

int16_t snd_stop(int16_t voice_number) {
  if (voice_number != 1) return snd_bad_argument;
  if (!opened) return snd_not_open;
  std::lock_guard<std::mutex> hold(voice_lock);
  music_voice_stop(voice);
  return 0;
}

int16_t snd_remaining(int16_t voice_number) {
  if (voice_number != 1 || !opened) return -1;
  catch_up();
  std::lock_guard<std::mutex> hold(voice_lock);
  int left = music_voice_notes_left(voice);
  return left > 0 ? static_cast<int16_t>(std::min(left, 32767)) : int16_t{-1};
}

void snd_reset_settings() { settings = MusicSettings{}; }

int16_t snd_play_music(const char* music, int16_t times) {
  if (!opened) return snd_not_open;
  if (music == nullptr || times < 1) return snd_bad_argument;
  wait_for_end();

  std::vector<MusicNote> notes;
  int16_t result = 0;
  for (int16_t i = 0; i < times; ++i) {
    size_t played = music_parse(music, settings, notes);
    if (music[played] != 0) {
      result = snd_bad_music;
      break;
    }
  }
  catch_up();
  {
    std::lock_guard<std::mutex> hold(voice_lock);
    if (!device_open && music_voice_notes_left(voice) == 0) {
      // A silent tune starts now, not when the last one would have ended.
      silent_start_ms = kit_now_ms();
      silent_done_samples = 0;
    }
    music_voice_queue(voice, notes.data(), notes.size());
  }
  if (device_open) host_audio_wake();
  if (!settings.background) wait_for_end();
  return result;
}
