// The voice: timing to the sample at any rate, continuous phase, fades, saturation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/music.h"
#include "wave_measure.h"

namespace {

std::vector<MusicNote> parse(const char* text) {
  MusicSettings settings;
  std::vector<MusicNote> notes;
  sound_parse_music(text, settings, notes);
  return notes;
}

std::vector<int16_t> render_all(MusicVoice& voice, int rate_hz, size_t extra = 0) {
  std::vector<int16_t> out(static_cast<size_t>(sound_voice_total_samples(voice, rate_hz)) + extra);
  // In uneven pieces, as an audio device asks for them.
  size_t at = 0;
  for (int piece = 1; at < out.size(); piece = piece * 7 % 1500 + 1) {
    int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(piece), out.size() - at));
    sound_voice_render(voice, out.data() + at, count, rate_hz);
    at += static_cast<size_t>(count);
  }
  return out;
}

TEST(MusicVoice, PlacesNotesOnTheirSamplesAtTheGrantedRate) {
  // Thirds of a whole note at T150 last 533.33 ms: the boundaries fall between samples, and
  // rounding the running time keeps the whole at exactly 1600 ms.
  const std::vector<MusicNote> notes = parse("T150 L3 O3 C E G");
  for (int rate_hz : {48000, 44100, 22050}) {
    MusicVoice voice;
    sound_voice_queue(voice, notes.data(), notes.size());
    ASSERT_EQ(sound_voice_total_samples(voice, rate_hz), static_cast<int64_t>(1.6 * rate_hz));
    std::vector<int16_t> out = render_all(voice, rate_hz);
    std::vector<MeasuredSound> sounds = measure_sounds(out, rate_hz);
    ASSERT_EQ(sounds.size(), 3u) << rate_hz;
    const double want_hz[3] = {261.63, 329.63, 392.00};
    for (int i = 0; i < 3; ++i) {
      double start = i * 1600.0 / 3 * rate_hz / 1000;
      EXPECT_NEAR(static_cast<double>(sounds[i].onset), start, 0.0003 * rate_hz) << rate_hz;
      EXPECT_NEAR(static_cast<double>(sounds[i].end - sounds[i].onset) * 1000 / rate_hz,
                  1600.0 / 3 * 7 / 8, 4.0)
          << rate_hz;
      EXPECT_NEAR(sounds[i].frequency_hz, want_hz[i], 0.05) << rate_hz;
    }
    EXPECT_EQ(sound_voice_notes_left(voice), 0);
  }
}

TEST(MusicVoice, CountsTheNotesLeftToTheSample) {
  const std::vector<MusicNote> notes = parse("T150 L3 C P3 D");
  MusicVoice voice;
  sound_voice_queue(voice, notes.data(), notes.size());
  EXPECT_EQ(sound_voice_notes_left(voice), 3);
  EXPECT_NEAR(sound_voice_ms_left(voice), 1600, 1e-9);
  // 533.33 ms is 25599.9 samples at 48 kHz: the first note ends after sample 25600.
  std::vector<int16_t> out(25599);
  sound_voice_render(voice, out.data(), 25599, 48000);
  EXPECT_EQ(sound_voice_notes_left(voice), 3);
  sound_voice_render(voice, out.data(), 1, 48000);
  EXPECT_EQ(sound_voice_notes_left(voice), 2);
  EXPECT_NEAR(sound_voice_ms_left(voice), 1600 - 25600 / 48.0, 1e-9);
  sound_voice_render(voice, nullptr, 76800 - 25600 - 1, 48000);
  EXPECT_EQ(sound_voice_notes_left(voice), 1);
  sound_voice_render(voice, nullptr, 1, 48000);
  EXPECT_EQ(sound_voice_notes_left(voice), 0);
  EXPECT_EQ(sound_voice_ms_left(voice), 0);

  // A hundred clicks of 14.706 ms (705.88 samples): rounded one by one they would run 12
  // samples long; the running time keeps the whole at 70588.
  std::string clicks = "T255 L64";
  for (int i = 0; i < 100; ++i) clicks += " C";
  const std::vector<MusicNote> many = parse(clicks.c_str());
  MusicVoice run;
  sound_voice_queue(run, many.data(), many.size());
  sound_voice_render(run, nullptr, 70587, 48000);
  EXPECT_EQ(sound_voice_notes_left(run), 1);
  sound_voice_render(run, nullptr, 1, 48000);
  EXPECT_EQ(sound_voice_notes_left(run), 0);

  // A finished voice starts the next tune at its next sample; a stopped one forgets its queue.
  sound_voice_queue(voice, notes.data(), 1);
  EXPECT_EQ(sound_voice_total_samples(voice, 48000), 25600);
  sound_voice_render(voice, nullptr, 100, 48000);
  sound_voice_stop(voice);
  EXPECT_EQ(sound_voice_notes_left(voice), 0);
  EXPECT_EQ(sound_voice_ms_left(voice), 0);
}

TEST(MusicVoice, PhaseRunsOnAcrossTiedNotes) {
  // Legato notes change pitch without restarting the wave: every half period across a
  // boundary lies between the half periods of the two notes, and the level does not dip.
  const std::vector<MusicNote> notes = parse("ML T120 L8 O3 C E G > C < G E");
  MusicVoice voice;
  sound_voice_queue(voice, notes.data(), notes.size());
  std::vector<int16_t> out = render_all(voice, 48000);
  std::vector<size_t> at = zero_crossings(out, 480, out.size() - 480);
  const int peak = peak_of(out);
  for (size_t i = 0; i + 1 < notes.size(); ++i) {
    size_t boundary = (i + 1) * 12000;  // an eighth at T120 is 250 ms
    double half_a = 24000 / notes[i].frequency_hz, half_b = 24000 / notes[i + 1].frequency_hz;
    for (size_t k = 0; k + 1 < at.size(); ++k) {
      if (at[k] > boundary || at[k + 1] <= boundary) continue;
      double interval = static_cast<double>(at[k + 1] - at[k]);
      EXPECT_GE(interval, std::min(half_a, half_b) - 1.5) << "boundary " << i;
      EXPECT_LE(interval, std::max(half_a, half_b) + 1.5) << "boundary " << i;
    }
    EXPECT_GT(peak_of(out, boundary - 480, boundary + 480), peak * 7 / 10) << "boundary " << i;
  }
}

TEST(MusicVoice, FadesInAndOutInsteadOfClicking) {
  const std::vector<MusicNote> notes = parse("O4 C C");
  const int rate_hz = 48000;
  MusicVoice voice;
  sound_voice_queue(voice, notes.data(), notes.size());
  std::vector<int16_t> out = render_all(voice, rate_hz);
  const int peak = peak_of(out);

  // Each sound starts from nothing and reaches its level within the fade.
  for (size_t start : {size_t{0}, size_t{24000}}) {
    EXPECT_LT(peak_of(out, start, start + 10), peak * 15 / 100) << start;
    EXPECT_GT(peak_of(out, start, start + 144), peak * 6 / 10) << start;
  }
  // After a sound ends (MN: 437.5 ms of 500) the filters settle to silence within 20 ms.
  const size_t end = 21000;
  EXPECT_LT(peak_of(out, end + 960, 24000), peak / 100);

  // A stopped sound slides to silence too. A low note shows it: stopped in the middle of a
  // flat top, far from the wave's own edges, no step between samples is larger than a fade's.
  auto largest_step = [](const std::vector<int16_t>& s, size_t from, size_t to) {
    int step = 0;
    for (size_t i = from + 1; i < to; ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
  };
  const std::vector<MusicNote> low = parse("O1 C");
  MusicVoice stopped;
  sound_voice_queue(stopped, low.data(), low.size());
  const double period = rate_hz / sound_note_hz(13);
  const size_t stop_at = static_cast<size_t>(std::lround((10 + 0.25) * period));
  std::vector<int16_t> tail(stop_at + 4800);
  sound_voice_render(stopped, tail.data(), static_cast<int>(stop_at), rate_hz);
  const int low_peak = peak_of(tail, 0, stop_at);
  sound_voice_stop(stopped);
  sound_voice_render(stopped, tail.data() + stop_at, 4800, rate_hz);
  EXPECT_LT(largest_step(tail, stop_at - 40, stop_at + 80), low_peak / 20);
  EXPECT_LT(peak_of(tail, stop_at + 960, stop_at + 4800), low_peak / 100);  // 20 ms on
}

TEST(MusicVoice, SaturatesInsteadOfWrapping) {
  const std::vector<MusicNote> notes = parse("O1 ML C O6 C");
  MusicVoice quiet, loud;
  loud.volume = quiet.volume * 20;
  sound_voice_queue(quiet, notes.data(), notes.size());
  sound_voice_queue(loud, notes.data(), notes.size());
  std::vector<int16_t> soft = render_all(quiet, 48000), hard = render_all(loud, 48000);
  int clipped = 0;
  for (size_t i = 0; i < soft.size(); ++i) {
    double want = soft[i] * 20.0;
    if (want > 32767 || want < -32768) {
      ++clipped;
      ASSERT_EQ(hard[i], want > 0 ? 32767 : -32768) << i;
    } else {
      ASSERT_NEAR(hard[i], want, 25) << i;
    }
  }
  EXPECT_GT(clipped, 1000);
}

TEST(MusicVoice, ComfortableLevel) {
  // The game's tunes peak well below full scale and carry real energy.
  const std::vector<MusicNote> notes = parse("O1 L4 A O3 C O6 B");
  MusicVoice voice;
  sound_voice_queue(voice, notes.data(), notes.size());
  std::vector<int16_t> out = render_all(voice, 48000);
  double sum = 0;
  for (int16_t s : out) sum += static_cast<double>(s) * s;
  double rms = std::sqrt(sum / static_cast<double>(out.size())) / 32768;
  EXPECT_LT(peak_of(out), 16000);
  EXPECT_GT(rms, 0.05);
  EXPECT_LT(rms, 0.2);
}

}  // namespace
