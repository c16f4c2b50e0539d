/*
 * Turns play strings into notes and notes into 16-bit samples of a filtered square wave.
 * sound_parse_music yields notes with a sounding and a silent part, sound_voice_queue lays them
 * end to end on a timeline in milliseconds, and sound_voice_render walks that timeline sample by
 * sample. The voice keeps position, phase, gain and filter memory between calls, so a tune can be
 * rendered in blocks of varying size. Sample positions of the current note are cached and must be
 * dropped whenever timeline or rate changes. Nothing here locks, so calls on one voice must not
 * overlap.
 */
#include "sound/music.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Reads commands; blanks before any part of a command are skipped, and pos stays just past
// the last character taken.
struct Cursor {
  // Must end with a zero, which is where every scan stops. take() must not be called there, as it
  // would step past the end; the parser peeks first.
  const char* text;
  size_t pos;

  size_t ahead() const {
    size_t at = pos;
    while (is_blank(text[at])) ++at;
    return at;
  }
  char peek() const { return upper(text[ahead()]); }
  void take() { pos = ahead() + 1; }
  // Digits that follow; false when there are none. Large values saturate so that they stay
  // out of every range.
  bool number(long& value) {
    // Blanks are skipped before the number but not inside it, so "1 6" reads as 1. value stays
    // untouched when there is no digit, which lets a caller preset a default.
    size_t at = ahead();
    if (text[at] < '0' || text[at] > '9') return false;
    value = 0;
    while (text[at] >= '0' && text[at] <= '9') {
      value = std::min(value * 10 + (text[at] - '0'), 1000000L);
      ++at;
    }
    pos = at;
    return true;
  }
  // The digits are consumed even when the value is out of range; the caller is expected to give up
  // then.
  bool number_in(long low, long high, long& value) {
    return number(value) && value >= low && value <= high;
  }
};

// The part of a note's length that sounds; the rest is silence. A 500 ms note sounds for 500 ms in
// legato, 437.5 in normal style and 375 in staccato.
double style_share(MusicStyle style) {
  switch (style) {
    case MusicStyle::legato:
      return 1.0;
    case MusicStyle::staccato:
      return 3.0 / 4.0;
    default:
      return 7.0 / 8.0;
  }
}

// Length of a 1/n note with the dots that follow, or negative when it grows too long.
double dotted_ms(Cursor& in, const MusicSettings& settings, long n) {
  // 240000 ms is four beats at one beat a minute. Tempo 120 and n = 4 give 500 ms; one dot makes
  // it 750 and a second 1125, since each dot multiplies the length so far.
  double length_ms = 240000.0 / (static_cast<double>(settings.tempo) * static_cast<double>(n));
  while (in.peek() == '.') {
    in.take();
    length_ms *= 1.5;
    if (length_ms > sound_longest_note_ms) return -1;
  }
  return length_ms;
}

void add_note(std::vector<MusicNote>& notes, const MusicSettings& settings, int note,
              double length_ms) {
  // Note 0 is a rest: it skips the branch and relies on MusicNote's default values, so that its
  // length ends up as silence.
  MusicNote out;
  if (note > 0) {
    out.frequency_hz = sound_note_hz(note);
    out.sound_ms = length_ms * style_share(settings.style);
  }
  out.silence_ms = length_ms - out.sound_ms;
  notes.push_back(out);
}

// Callers convert points in time, not durations, so rounding errors do not add up over a long
// tune. 500 ms at 44100 Hz is sample 22050.
int64_t to_samples(double ms, int rate_hz) {
  return static_cast<int64_t>(std::llround(ms * rate_hz / 1000.0));
}

// The cone's loss of bass: first order, so a square's flat tops droop but never ring back
// across zero.
void design_high_pass(MusicBiquad& f, double cutoff_hz, int rate_hz) {
  double k = std::tan(std::numbers::pi * cutoff_hz / rate_hz);
  f.b0 = 1 / (1 + k);
  f.b1 = -f.b0;
  f.b2 = 0;
  f.a1 = (k - 1) / (k + 1);
  f.a2 = 0;
}

// Butterworth, second order (RBJ).
void design_low_pass(MusicBiquad& f, double cutoff_hz, int rate_hz) {
  // Bilinear design with all coefficients divided by a0, as filter() expects. The gain for a
  // constant input is 1, so bass loss comes from the high pass alone.
  double w0 = 2 * std::numbers::pi * cutoff_hz / rate_hz;
  double alpha = std::sin(w0) / std::numbers::sqrt2;
  double c = std::cos(w0);
  double a0 = 1 + alpha;
  f.b0 = (1 - c) / 2 / a0;
  f.b1 = (1 - c) / a0;
  f.b2 = f.b0;
  f.a1 = -2 * c / a0;
  f.a2 = (1 - alpha) / a0;
}

double filter(MusicBiquad& f, double x) {
  // The a terms are subtracted, so the design functions must store them with that sign. The inputs
  // and outputs are shifted after use, oldest first.
  double y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
  if (std::fabs(y) < 1e-18) y = 0;  // a long silence must not sink into denormals
  f.x2 = f.x1;
  f.x1 = x;
  f.y2 = f.y1;
  f.y1 = y;
  return y;
}

// Removes the step of a naive square edge at phase t (PolyBLEP).
double blep(double t, double dt) {
  // The correction is nonzero within one sample of the edge. At t = 0 it is -1, which moves a
  // square's +1 to 0, the middle of the step; it fades to nothing at t = dt.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

void set_rate(MusicVoice& voice, int rate_hz) {
  if (voice.rate_hz == rate_hz) return;
  // Keeps the place in the tune when the rate changes: position 22050 at 44100 Hz becomes 11025 at
  // 22050 Hz. On first use the old rate is 0 and there is nothing to scale.
  if (voice.rate_hz > 0)
    voice.position_samples = static_cast<int64_t>(
        std::llround(static_cast<double>(voice.position_samples) * rate_hz / voice.rate_hz));
  voice.rate_hz = rate_hz;
  design_high_pass(voice.high_pass, sound_high_pass_hz, rate_hz);
  // The cutoff has to stay below half the sample rate, where this design breaks down.
  design_low_pass(voice.low_pass, std::min(sound_low_pass_hz, 0.45 * rate_hz), rate_hz);
  voice.cached_index = SIZE_MAX;
}

void cache_note(MusicVoice& voice) {
  // Needs voice.next to be inside the timeline; retire_finished checks that before calling.
  const MusicTimedNote& note = voice.timeline[voice.next];
  voice.cached_sound_end = to_samples(note.sound_end_ms, voice.rate_hz);
  voice.cached_end = to_samples(note.end_ms, voice.rate_hz);
  voice.cached_ties_on = false;
  // A note ties on when it has no silence at its end and the next one sounds for at least one
  // sample. The render loop then leaves out the fade between them.
  if (note.frequency_hz > 0 && voice.cached_sound_end == voice.cached_end &&
      voice.next + 1 < voice.timeline.size()) {
    const MusicTimedNote& after = voice.timeline[voice.next + 1];
    voice.cached_ties_on =
        after.frequency_hz > 0 && to_samples(after.sound_end_ms, voice.rate_hz) > voice.cached_end;
  }
  voice.cached_index = voice.next;
}

void retire_finished(MusicVoice& voice) {
  // A loop, because notes too short to fill a sample must be passed over together. Afterwards
  // either the cache describes the current note or next equals the timeline's size.
  while (voice.next < voice.timeline.size()) {
    if (voice.cached_index != voice.next) cache_note(voice);
    if (voice.position_samples < voice.cached_end) return;
    ++voice.next;
  }
}

}  // namespace

// Twelve numbers to the octave, with note 46 at 440 Hz: octave 3 and A give 3 * 12 + 9 + 1 = 46.
double sound_note_hz(int note) { return 440.0 * std::pow(2.0, (note - 46) / 12.0); }

// Returns the offset just past the last good command, or the text's length when it was read to the
// end. "O3 A Z" returns 4. Notes are appended, and the settings and notes of the good commands
// stay in effect after an error.
size_t sound_parse_music(const char* text, MusicSettings& settings, std::vector<MusicNote>& notes) {
  if (text == nullptr) return 0;
  static constexpr int pitch_class[7] = {9, 11, 0, 2, 4, 5, 7};  // A .. G from C
  Cursor in{text, 0};
  size_t good = 0;
  for (;;) {
    char command = in.peek();
    if (command == 0) return in.ahead();
    in.take();
    long value = 0;
    switch (command) {
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G': {
        int note = settings.octave * 12 + pitch_class[command - 'A'] + 1;
        char sign = in.peek();
        if (sign == '+' || sign == '#') {
          ++note;
          in.take();
        } else if (sign == '-') {
          --note;
          in.take();
        }
        long length = settings.length;
        // A length written after the note applies to that note alone. Without digits the preset
        // default stands.
        if (in.peek() >= '0' && in.peek() <= '9' && !in.number_in(1, 64, length)) return good;
        // Checked after the sign, since a sharp or flat can push a note at the edge out of range.
        if (note < sound_lowest_note || note > sound_highest_note) return good;
        double length_ms = dotted_ms(in, settings, length);
        if (length_ms < 0) return good;
        add_note(notes, settings, note, length_ms);
        break;
      }
      case 'N': {
        // Takes the note number directly, without the octave. Zero is allowed and gives a rest of
        // the default length.
        if (!in.number_in(0, sound_highest_note, value)) return good;
        double length_ms = dotted_ms(in, settings, settings.length);
        if (length_ms < 0) return good;
        add_note(notes, settings, static_cast<int>(value), length_ms);
        break;
      }
      case 'P':
      case 'R': {
        if (!in.number_in(1, 64, value)) return good;
        double length_ms = dotted_ms(in, settings, value);
        if (length_ms < 0) return good;
        add_note(notes, settings, 0, length_ms);
        break;
      }
      case 'O':
        if (!in.number_in(0, 6, value)) return good;
        settings.octave = static_cast<int>(value);
        break;
      case '>':
        // Stops at the highest octave without an error, unlike the O command, which rejects a
        // number out of range.
        settings.octave = std::min(settings.octave + 1, 6);
        break;
      case '<':
        settings.octave = std::max(settings.octave - 1, 0);
        break;
      case 'L':
        if (!in.number_in(1, 64, value)) return good;
        settings.length = static_cast<int>(value);
        break;
      case 'T':
        if (!in.number_in(32, 255, value)) return good;
        settings.tempo = static_cast<int>(value);
        break;
      case 'M': {
        char mode = in.peek();
        if (mode == 0) return good;
        in.take();
        if (mode == 'N') {
          settings.style = MusicStyle::normal;
        } else if (mode == 'L') {
          settings.style = MusicStyle::legato;
        } else if (mode == 'S') {
          settings.style = MusicStyle::staccato;
        } else if (mode == 'F') {
          settings.background = false;
        } else if (mode == 'B') {
          settings.background = true;
        } else {
          return good;
        }
        break;
      }
      default:
        return good;
    }
    // Reached just by commands that were complete; the returns above leave good at the end of the
    // command before.
    good = in.pos;
  }
}

void sound_voice_queue(MusicVoice& voice, const MusicNote* notes, size_t count) {
  // Once the tune has been played out, the timeline restarts at zero instead of growing. Otherwise
  // new notes follow the last queued one.
  if (voice.next >= voice.timeline.size()) {
    voice.timeline.clear();
    voice.next = 0;
    voice.position_samples = 0;
  }
  double at_ms = voice.timeline.empty() ? 0.0 : voice.timeline.back().end_ms;
  for (size_t i = 0; i < count; ++i) {
    MusicTimedNote timed{notes[i].frequency_hz, at_ms, at_ms + notes[i].sound_ms,
                         at_ms + notes[i].sound_ms + notes[i].silence_ms};
    voice.timeline.push_back(timed);
    at_ms = timed.end_ms;
  }
  // The last note may have been cached as having no successor, and its tie must be worked out
  // again.
  voice.cached_index = SIZE_MAX;
}

// Gain, phase and filter memory are kept, so the next render fades the sound out instead of
// cutting it off.
void sound_voice_stop(MusicVoice& voice) {
  voice.timeline.clear();
  voice.next = 0;
  voice.position_samples = 0;
  voice.cached_index = SIZE_MAX;
}

int sound_voice_notes_left(const MusicVoice& voice) {
  return static_cast<int>(voice.timeline.size() - voice.next);
}

double sound_voice_ms_left(const MusicVoice& voice) {
  if (voice.next >= voice.timeline.size()) return 0;
  // Before the first render there is no rate and the position is still 0, so the whole timeline is
  // left.
  if (voice.rate_hz <= 0) return voice.timeline.back().end_ms;
  int64_t left = to_samples(voice.timeline.back().end_ms, voice.rate_hz) - voice.position_samples;
  return static_cast<double>(left) * 1000.0 / voice.rate_hz;
}

int64_t sound_voice_total_samples(const MusicVoice& voice, int rate_hz) {
  return voice.timeline.empty() ? 0 : to_samples(voice.timeline.back().end_ms, rate_hz);
}

// With samples null the voice advances as usual but writes nothing. An invalid rate writes silence
// and leaves the voice where it was.
void sound_voice_render(MusicVoice& voice, int16_t* samples, int count, int rate_hz) {
  if (count <= 0) return;
  if (rate_hz <= 0) {
    if (samples != nullptr) std::fill(samples, samples + count, int16_t{0});
    return;
  }
  set_rate(voice, rate_hz);
  // Gain change per sample; the inner max keeps it from exceeding 1. For a ramp of 100 samples it
  // is 0.01, and 50 samples before a note's end the target is 0.5.
  const double step = 1.0 / std::max(1.0, sound_ramp_ms * rate_hz / 1000.0);
  const double scale = voice.volume * 32767.0;
  for (int i = 0; i < count; ++i) {
    retire_finished(voice);
    bool sounding = false;
    double target = 0;
    if (voice.next < voice.timeline.size()) {
      const MusicTimedNote& note = voice.timeline[voice.next];
      if (note.frequency_hz > 0 && voice.position_samples < voice.cached_sound_end) {
        sounding = true;
        voice.frequency_hz = note.frequency_hz;
        // Fades in from silence and out into it, inside the note's own sound.
        double to_end = static_cast<double>(voice.cached_sound_end - voice.position_samples);
        target = voice.cached_ties_on ? 1.0 : std::min(1.0, to_end * step);
      }
      // Counts through rests and the silence after notes as well, but stands still once the
      // timeline is used up.
      ++voice.position_samples;
    }
    // The gain climbs by steps but drops to a lower target at once, so a note shorter than two
    // ramps still ends quietly. The frequency of the last note is kept for the fade after it.
    voice.gain = sounding ? std::min(voice.gain + step, target) : std::max(0.0, voice.gain - step);

    double dt = voice.frequency_hz / rate_hz;
    double value = 0;
    if (voice.gain > 0 && dt > 0) {
      value = voice.phase < 0.5 ? 1.0 : -1.0;
      if (dt < 0.5) {
        double opposite = voice.phase + 0.5;
        if (opposite >= 1) opposite -= 1;
        // The wave rises at phase 0 and falls at 0.5, so the second correction uses the phase
        // shifted by half a period and the opposite sign.
        value += blep(voice.phase, dt) - blep(opposite, dt);
      }
      value *= voice.gain;
    }
    if (dt > 0) {
      voice.phase += dt;
      voice.phase -= std::floor(voice.phase);
    }
    // The filters run through silence too, so their memory decays naturally instead of jumping at
    // the next note.
    double y = filter(voice.low_pass, filter(voice.high_pass, value)) * scale;
    ++voice.rendered_samples;
    if (samples == nullptr) continue;
    // Filter overshoot or a high volume can leave the 16-bit range, where a plain cast would not
    // clip.
    if (y >= 32767.0) {
      samples[i] = 32767;
    } else if (y <= -32768.0) {
      samples[i] = -32768;
    } else {
      samples[i] = static_cast<int16_t>(std::lround(y));
    }
  }
  // Without this, a note finished by the last sample would still be counted by
  // sound_voice_notes_left.
  retire_finished(voice);
}
