// skrandel-tune: tunes rendered to WAV files, then measured from the files alone.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sound/music.h"
#include "ui/tunes.h"
#include "wave_measure.h"

namespace {

constexpr int rate_hz = 48000;

int run_tool(const std::string& what, const std::string& wav) {
  std::string command = std::string("'") + SKRANDEL_BINARY_DIR + "/skrandel-tune' '" + what +
                        "' '" + wav + "' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
  return v;
}

// A 16-bit mono PCM file at 48 kHz, as the tool promises; empty when it is anything else.
std::vector<int16_t> read_wav(const std::string& path) {
  std::vector<uint8_t> b;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    int c;
    while ((c = fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
    fclose(f);
  }
  std::vector<int16_t> samples;
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4) ||
      std::memcmp(b.data() + 12, "fmt ", 4) || le(b, 20, 2) != 1 || le(b, 22, 2) != 1 ||
      le(b, 24, 4) != rate_hz || le(b, 34, 2) != 16 || std::memcmp(b.data() + 36, "data", 4) ||
      le(b, 40, 4) != b.size() - 44 || le(b, 4, 4) != b.size() - 8)
    return samples;
  for (size_t at = 44; at + 1 < b.size(); at += 2)
    samples.push_back(static_cast<int16_t>(le(b, at, 2)));
  return samples;
}

std::vector<MusicNote> parse_fresh(const char* text) {
  MusicSettings settings;
  std::vector<MusicNote> notes;
  sound_parse_music(text, settings, notes);
  return notes;
}

double ms(size_t samples) { return static_cast<double>(samples) * 1000 / rate_hz; }

TEST(TuneTool, TuneOneMeasuredFromItsFileMatchesItsNotes) {
  const std::string wav = testing::TempDir() + "tune1.wav";
  ASSERT_EQ(run_tool("1", wav), 0);
  std::vector<int16_t> out = read_wav(wav);
  const std::vector<MusicNote> notes = parse_fresh(tune_table[1]);
  double total_ms = 0;
  for (const MusicNote& n : notes) total_ms += n.sound_ms + n.silence_ms;
  ASSERT_EQ(out.size(), static_cast<size_t>(std::llround(total_ms * rate_hz / 1000)));

  std::vector<MeasuredSound> sounds = measure_sounds(out, rate_hz);
  ASSERT_EQ(sounds.size(), notes.size());
  double start_ms = 0;
  for (size_t i = 0; i < notes.size(); ++i) {
    const MeasuredSound& s = sounds[i];
    printf("note %2zu: %7.2f Hz (%7.2f)  starts %8.2f ms (%8.2f)  sounds %7.2f ms (%7.2f)\n", i,
           s.frequency_hz, notes[i].frequency_hz, ms(s.onset), start_ms, ms(s.end - s.onset),
           notes[i].sound_ms);
    EXPECT_NEAR(s.frequency_hz, notes[i].frequency_hz, 0.05) << i;
    EXPECT_NEAR(ms(s.onset), start_ms, 0.3) << i;
    EXPECT_NEAR(ms(s.end - s.onset), notes[i].sound_ms, 4.0) << i;
    start_ms += notes[i].sound_ms + notes[i].silence_ms;
  }
  // The whole tune: its last sound, then that note's silence, against the sum of its notes.
  double heard_ms = ms(sounds.back().end) + notes.back().silence_ms;
  printf("tune 1: %.2f ms measured, %.2f ms the notes add up to\n", heard_ms, total_ms);
  EXPECT_NEAR(heard_ms, total_ms, 10.0);
}

TEST(TuneTool, TuneZeroIsOneShortLowClick) {
  const std::string wav = testing::TempDir() + "tune0.wav";
  ASSERT_EQ(run_tool("0", wav), 0);
  std::vector<int16_t> out = read_wav(wav);
  const std::vector<MusicNote> notes = parse_fresh(tune_table[0]);
  ASSERT_EQ(notes.size(), 1u);
  ASSERT_EQ(out.size(), 706u);  // 14.71 ms
  std::vector<MeasuredSound> sounds = measure_sounds(out, rate_hz);
  ASSERT_EQ(sounds.size(), 1u);
  // 12.87 ms of 65.41 Hz is less than one period: the pitch shows as the half period from the
  // start of the sound (the wave starts at its rising edge) to its one falling edge.
  size_t first = 0;
  while (first < out.size() && out[first] == 0) ++first;
  std::vector<size_t> at = zero_crossings(out, first, sounds[0].end);
  ASSERT_GE(at.size(), 1u);
  double half_period_ms = ms(at[0] - first);
  double measured_hz = 1000 / (2 * half_period_ms);
  printf("tune 0: %.2f Hz (%.2f), sounds %.2f ms (%.2f), file %.2f ms\n", measured_hz,
         notes[0].frequency_hz, ms(sounds[0].end - sounds[0].onset), notes[0].sound_ms,
         ms(out.size()));
  EXPECT_NEAR(measured_hz, notes[0].frequency_hz, notes[0].frequency_hz * 0.02);
  EXPECT_LE(first, 2u);  // the band-limited edge starts from zero
  EXPECT_NEAR(ms(sounds[0].onset), 0, 0.3);
  EXPECT_NEAR(ms(sounds[0].end - sounds[0].onset), notes[0].sound_ms, 4.0);
}

TEST(TuneTool, RendersAnyStringAndReportsBrokenOnes) {
  const std::string wav = testing::TempDir() + "string.wav";
  ASSERT_EQ(run_tool("O3 A", wav), 0);
  std::vector<int16_t> out = read_wav(wav);
  ASSERT_EQ(out.size(), 24000u);  // a quarter at T120
  std::vector<MeasuredSound> sounds = measure_sounds(out, rate_hz);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_NEAR(sounds[0].frequency_hz, 440.0, 0.05);

  // What came before the break is still written; the status tells of the rest.
  ASSERT_EQ(run_tool("O3 A B Z C", wav), 2);
  EXPECT_EQ(read_wav(wav).size(), 48000u);
  EXPECT_EQ(run_tool("O3 A", testing::TempDir() + "no/such/dir/x.wav"), 1);
  std::string usage = std::string("'") + SKRANDEL_BINARY_DIR + "/skrandel-tune' >/dev/null 2>&1";
  int status = std::system(usage.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

}  // namespace
