// The music-macro parser on any bytes: it must stop at the first break in the grammar, keep
// every note within the speaker's range, agree with itself on the part it played, and give the
// voice nothing it cannot render.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sound/music.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool same(const MusicSettings& a, const MusicSettings& b) {
  return a.octave == b.octave && a.length == b.length && a.tempo == b.tempo && a.style == b.style &&
         a.background == b.background;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* music = text.c_str();  // up to the first NUL, as the game passes strings

  MusicSettings settings;
  std::vector<MusicNote> notes;
  const size_t played = sound_parse_music(music, settings, notes);
  check(played <= std::strlen(music));
  check(settings.octave >= 0 && settings.octave <= 6);
  check(settings.length >= 1 && settings.length <= 64);
  check(settings.tempo >= 32 && settings.tempo <= 255);
  check(settings.style >= MusicStyle::normal && settings.style <= MusicStyle::staccato);
  for (const MusicNote& note : notes) {
    check(std::isfinite(note.frequency_hz) && std::isfinite(note.sound_ms) &&
          std::isfinite(note.silence_ms));
    check(note.frequency_hz == 0 || (note.frequency_hz > 32.7 && note.frequency_hz < 3951.1));
    check(note.frequency_hz > 0 || note.sound_ms == 0);
    check(note.sound_ms >= 0 && note.silence_ms >= 0);
    double length_ms = note.sound_ms + note.silence_ms;
    check(length_ms >= 14.7 && length_ms <= sound_longest_note_ms);
  }

  // The part that played parses on its own to the same notes and settings.
  const std::string prefix = text.substr(0, played);
  MusicSettings again;
  std::vector<MusicNote> notes_again;
  check(sound_parse_music(prefix.c_str(), again, notes_again) == played);
  check(same(settings, again) && notes_again.size() == notes.size());
  for (size_t i = 0; i < notes.size(); ++i)
    check(std::memcmp(&notes[i], &notes_again[i], sizeof(MusicNote)) == 0);

  // The voice renders the start of it at a common rate and at a very low one.
  for (int rate_hz : {48000, 8000}) {
    MusicVoice voice;
    sound_voice_queue(voice, notes.data(), notes.size());
    int16_t out[1024];
    sound_voice_render(voice, out, 1024, rate_hz);
    check(sound_voice_notes_left(voice) <= static_cast<int>(notes.size()));
    check(sound_voice_ms_left(voice) >= 0);
  }
  return 0;
}
