// The music-macro language of the BASIC PLAY statement, and the square-wave voice that sounds
// it like a small speaker. The parser and the voice know nothing of threads or hosts; the
// speaker (speaker.cpp) guards one voice with a lock, and the tune tool renders another.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct MusicNote {
  double frequency_hz = 0;  // 0 for a pause
  double sound_ms = 0;
  double silence_ms = 0;
};

enum class MusicStyle {
  normal,    // MN: sounds 7/8 of the length
  legato,    // ML: the whole length
  staccato,  // MS: 3/4
};

// What carries over from one string to the next.
struct MusicSettings {
  int octave = 4;   // 0 .. 6
  int length = 4;   // default note length 1/n of a whole note, 1 .. 64
  int tempo = 120;  // quarter notes a minute, 32 .. 255
  MusicStyle style = MusicStyle::normal;
  bool background = false;  // MB; MF holds the caller until the tune ends
};

constexpr int sound_lowest_note = 1;    // N 1: C of octave 0
constexpr int sound_highest_note = 84;  // N 84: B of octave 6
constexpr double sound_longest_note_ms = 60000;

// Frequency of note n (1 .. 84) in equal temperament, A of octave 3 (n = 46) at 440 Hz.
double sound_note_hz(int note);

// Appends the notes of text to notes and applies its settings. Parsing stops at the first
// command that breaks the grammar (unknown letter, number missing or out of range, a note out
// of the 84, a note longer than sound_longest_note_ms); what came before stays. Returns the
// offset of the first character not played: the text's length when all of it was good.
size_t sound_parse_music(const char* text, MusicSettings& settings, std::vector<MusicNote>& notes);

// --- the voice ---------------------------------------------------------------------------

struct MusicTimedNote {
  double frequency_hz;
  double start_ms;  // from the start of the queue's tune
  double sound_end_ms;
  double end_ms;
};

struct MusicBiquad {
  double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// A queue of notes rendered sample-exact as a band-limited square wave, shaped like a small
// speaker by a first-order high-pass near 120 Hz and a second-order low-pass near 4.5 kHz. Note
// boundaries are placed by rounding the running time since the tune began, so the tune lasts what
// its notes add up to.
struct MusicVoice {
  std::vector<MusicTimedNote> timeline;
  size_t next = 0;                // first note not finished
  int64_t position_samples = 0;   // since the tune began
  uint64_t rendered_samples = 0;  // ever, for progress checks
  int rate_hz = 0;
  double volume = 0.18;  // peak of the square as a fraction of full scale

  // The note in next, in samples at rate_hz; valid while cached_index == next.
  size_t cached_index = SIZE_MAX;
  int64_t cached_sound_end = 0;
  int64_t cached_end = 0;
  bool cached_ties_on = false;  // the sound runs straight into the next note's

  double phase = 0;  // 0 .. 1, kept across notes and pauses
  double frequency_hz = 0;
  double gain = 0;
  MusicBiquad high_pass, low_pass;
};

constexpr double sound_ramp_ms = 1.5;  // fade at the edges of a sound, against clicks
constexpr double sound_high_pass_hz = 120;
constexpr double sound_low_pass_hz = 4500;

// Appends notes; a voice that has finished its tune starts a new one at its next sample.
void sound_voice_queue(MusicVoice& voice, const MusicNote* notes, size_t count);
// Empties the queue; the sound fades out within sound_ramp_ms.
void sound_voice_stop(MusicVoice& voice);
int sound_voice_notes_left(const MusicVoice& voice);  // not finished, the sounding one included
double sound_voice_ms_left(const MusicVoice& voice);
// Renders count samples at rate_hz (samples may be null to advance the time only).
void sound_voice_render(MusicVoice& voice, int16_t* samples, int count, int rate_hz);
// Samples that the whole queued tune lasts at rate_hz, from its start.
int64_t sound_voice_total_samples(const MusicVoice& voice, int rate_hz);
