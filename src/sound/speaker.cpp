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
constexpr size_t tune_notes_reserved = 256;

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
  sound_voice_render(voice, samples, count, rate_hz);
  // Told under the lock, so that a tune queued meanwhile is never taken for silence.
  if (sound_voice_notes_left(voice) == 0) host_audio_drained();
}

// Without a device, brings the voice up to the host clock.
void catch_up() {
  if (!opened || device_open) return;
  int64_t due = static_cast<int64_t>((kit_now_ms() - silent_start_ms) * silent_rate_hz / 1000);
  std::lock_guard<std::mutex> hold(voice_lock);
  while (silent_done_samples < due && sound_voice_notes_left(voice) > 0) {
    int chunk = static_cast<int>(std::min<int64_t>(due - silent_done_samples, 4096));
    sound_voice_render(voice, nullptr, chunk, silent_rate_hz);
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
      if (sound_voice_notes_left(voice) == 0) return;
      left_ms = sound_voice_ms_left(voice);
      rendered = voice.rendered_samples;
    }
    uint64_t now_ms = kit_now_ms();
    if (first || rendered != progress_samples) {
      first = false;
      progress_samples = rendered;
      progress_ms = now_ms;
    } else if (device_open && now_ms - progress_ms >= stall_ms) {
      std::lock_guard<std::mutex> hold(voice_lock);
      sound_voice_stop(voice);
      return;
    }
    uint64_t wait_ms =
        std::clamp<uint64_t>(static_cast<uint64_t>(std::ceil(left_ms)), 1, wait_slice_ms);
    kit_wait_until_ms(now_ms + wait_ms);
  }
}

}  // namespace

void sound_open() {
  if (opened) return;
  {
    std::lock_guard<std::mutex> hold(voice_lock);
    voice = MusicVoice{};
  }
  settings = MusicSettings{};
  int granted_rate_hz = 0;
  device_open = host_audio_open(desired_rate_hz, render, &granted_rate_hz);
  silent_start_ms = kit_now_ms();
  silent_done_samples = 0;
  opened = true;
}

void sound_close() {
  if (!opened) return;
  sound_stop();
  if (device_open) host_audio_close();
  device_open = false;
  opened = false;
}

void sound_stop() {
  if (!opened) return;
  std::lock_guard<std::mutex> hold(voice_lock);
  sound_voice_stop(voice);
}

int sound_notes_left() {
  if (!opened) return 0;
  catch_up();
  std::lock_guard<std::mutex> hold(voice_lock);
  return sound_voice_notes_left(voice);
}

void sound_reset_settings() { settings = MusicSettings{}; }

SoundResult sound_play(const char* music, int times) {
  if (!opened) return SoundResult::not_open;
  if (music == nullptr || times < 1) return SoundResult::bad_argument;
  wait_for_end();

  std::vector<MusicNote> notes;
  SoundResult result = SoundResult::played;
  for (int i = 0; i < times; ++i) {
    size_t played = sound_parse_music(music, settings, notes);
    if (music[played] != 0) {
      result = SoundResult::bad_music;
      break;
    }
  }
  catch_up();
  {
    std::lock_guard<std::mutex> hold(voice_lock);
    if (!device_open && sound_voice_notes_left(voice) == 0) {
      // A silent tune starts now, not when the last one would have ended.
      silent_start_ms = kit_now_ms();
      silent_done_samples = 0;
    }
    // Room for a long tune, made at the first one rather than at the start, so that queueing
    // seldom reallocates while the audio thread waits on the lock.
    if (voice.timeline.capacity() == 0) voice.timeline.reserve(tune_notes_reserved);
    sound_voice_queue(voice, notes.data(), notes.size());
  }
  if (device_open) host_audio_wake();
  if (!settings.background) wait_for_end();
  return result;
}
