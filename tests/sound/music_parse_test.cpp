// The music-macro parser: the game's five tunes note by note, and the language's corners.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/music.h"
#include "ui/tunes.h"

namespace {

struct Expected {
  double frequency_hz;
  double sound_ms;
  double silence_ms;
};

void expect_notes(const std::vector<MusicNote>& got, const std::vector<Expected>& want,
                  const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].frequency_hz, want[i].frequency_hz, 0.005) << what << " note " << i;
    EXPECT_NEAR(got[i].sound_ms, want[i].sound_ms, 0.0005) << what << " note " << i;
    EXPECT_NEAR(got[i].silence_ms, want[i].silence_ms, 0.0005) << what << " note " << i;
  }
}

std::vector<MusicNote> parse_fresh(const char* text, size_t* played = nullptr) {
  MusicSettings settings;
  std::vector<MusicNote> notes;
  size_t at = sound_parse_music(text, settings, notes);
  if (played) *played = at;
  return notes;
}

TEST(MusicTunes, EachTuneYieldsItsNotes) {
  // Frequencies to 0.01 Hz, times in ms; every tune parses to its end.
  const std::vector<Expected> tunes[5] = {
      {{65.41, 12.868, 1.838}},
      {{110.00, 700, 100},
       {110.00, 700, 100},
       {110.00, 175, 25},
       {110.00, 700, 100},
       {130.81, 466.667, 66.667},
       {123.47, 175, 25},
       {123.47, 350, 50},
       {110.00, 350, 50},
       {110.00, 350, 50},
       {103.83, 350, 50},
       {110.00, 787.5, 112.5}},
      {{392.00, 93.750, 13.393},
       {523.25, 93.750, 13.393},
       {659.26, 93.750, 13.393},
       {783.99, 375, 53.571},
       {659.26, 93.750, 13.393},
       {783.99, 1500, 214.286}},
      {{146.83, 545.455, 0},
       {130.81, 545.455, 0},
       {174.61, 545.455, 0},
       {196.00, 272.727, 0},
       {261.63, 272.727, 0},
       {220.00, 545.455, 0},
       {196.00, 272.727, 0},
       {261.63, 272.727, 0},
       {220.00, 545.455, 0},
       {174.61, 545.455, 0},
       {196.00, 545.455, 0},
       {146.83, 545.455, 0},
       {130.81, 818.182, 0}},
      // Tune 4 names no octave: from the player's first settings it is octave 4.
      {{880.00, 411.765, 58.824},
       {880.00, 411.765, 58.824},
       {783.99, 205.882, 29.412},
       {739.99, 205.882, 29.412},
       {739.99, 411.765, 58.824},
       {698.46, 205.882, 29.412},
       {739.99, 205.882, 29.412},
       {739.99, 823.529, 117.647}},
  };
  for (int k = 0; k < 5; ++k) {
    size_t played = 0;
    std::vector<MusicNote> notes = parse_fresh(tune_table[k], &played);
    EXPECT_EQ(played, std::strlen(tune_table[k])) << "tune " << k;
    expect_notes(notes, tunes[k], "tune " + std::to_string(k));
  }
}

TEST(MusicTunes, TunesLeaveTheirSettingsForTheNext) {
  // What each tune leaves behind, from the first settings: octave, length, tempo, style, MB.
  struct Left {
    int octave, length, tempo;
    MusicStyle style;
  };
  const Left left[5] = {{1, 4, 255, MusicStyle::normal},
                        {1, 4, 150, MusicStyle::normal},
                        {4, 16, 140, MusicStyle::normal},
                        {2, 2, 220, MusicStyle::legato},
                        {4, 1, 255, MusicStyle::normal}};
  for (int k = 0; k < 5; ++k) {
    MusicSettings settings;
    std::vector<MusicNote> notes;
    sound_parse_music(tune_table[k], settings, notes);
    EXPECT_EQ(settings.octave, left[k].octave) << "tune " << k;
    EXPECT_EQ(settings.length, left[k].length) << "tune " << k;
    EXPECT_EQ(settings.tempo, left[k].tempo) << "tune " << k;
    EXPECT_EQ(settings.style, left[k].style) << "tune " << k;
    EXPECT_TRUE(settings.background) << "tune " << k;
  }

  // Parsed on from what tune 0 left, tune 4 would sound in octave 1: why each cue starts afresh.
  MusicSettings settings;
  std::vector<MusicNote> notes;
  sound_parse_music(tune_table[0], settings, notes);
  notes.clear();
  sound_parse_music(tune_table[4], settings, notes);
  expect_notes(notes,
               {{110.00, 411.765, 58.824},
                {110.00, 411.765, 58.824},
                {98.00, 205.882, 29.412},
                {92.50, 205.882, 29.412},
                {92.50, 411.765, 58.824},
                {87.31, 205.882, 29.412},
                {92.50, 205.882, 29.412},
                {92.50, 823.529, 117.647}},
               "tune 4 after tune 0");
}

struct Corner {
  const char* text;
  long stops_at;  // -1: parses to its end
  std::vector<Expected> notes;
};

// From the first settings: O4 L4 T120 MN, so a plain quarter lasts 500 ms.
const Corner corners[] = {
    // Pitch: octave 3 starts at middle C, A of octave 3 is 440 Hz; N 1 is C of octave 0.
    {"O3 C A", -1, {{261.63, 437.5, 62.5}, {440.00, 437.5, 62.5}}},
    {"N1 N46 N84", -1, {{32.70, 437.5, 62.5}, {440.00, 437.5, 62.5}, {3951.07, 437.5, 62.5}}},
    {"O0 C O6 B", -1, {{32.70, 437.5, 62.5}, {3951.07, 437.5, 62.5}}},
    // Sharps and flats cross into the neighbouring octave, but not out of the 84 notes.
    {"O3 C- B+ E+ F- C# D+ E-",
     -1,
     {{246.94, 437.5, 62.5},
      {523.25, 437.5, 62.5},
      {349.23, 437.5, 62.5},
      {329.63, 437.5, 62.5},
      {277.18, 437.5, 62.5},
      {311.13, 437.5, 62.5},
      {311.13, 437.5, 62.5}}},
    {"O0 D C-", 4, {{36.71, 437.5, 62.5}}},
    {"O6 A B+", 4, {{3520.00, 437.5, 62.5}}},
    {"C++", 2, {{554.37, 437.5, 62.5}}},
    // Octave steps stay within 0 to 6.
    {"O6 > C O0 < C", -1, {{2093.00, 437.5, 62.5}, {32.70, 437.5, 62.5}}},
    {"O2 >> C <<< C", -1, {{523.25, 437.5, 62.5}, {65.41, 437.5, 62.5}}},
    // N 0 is a rest of the current length; dots apply to it as to a note.
    {"N0 N0.", -1, {{0, 0, 500}, {0, 0, 750}}},
    // A length after a note is that note's alone; L sets the default.
    {"C8 C L16 C C2 C",
     -1,
     {{523.25, 218.75, 31.25},
      {523.25, 437.5, 62.5},
      {523.25, 109.375, 15.625},
      {523.25, 875, 125},
      {523.25, 109.375, 15.625}}},
    // Each dot multiplies the length so far by 3/2.
    {"C. C.. C8..",
     -1,
     {{523.25, 656.25, 93.75}, {523.25, 984.375, 140.625}, {523.25, 492.1875, 70.3125}}},
    {"P4 P8. R2..", -1, {{0, 0, 500}, {0, 0, 375}, {0, 0, 2250}}},
    // Articulation and tempo.
    {"ML C MS C MN C", -1, {{523.25, 500, 0}, {523.25, 375, 125}, {523.25, 437.5, 62.5}}},
    {"T255 L64 C T32 L1 C", -1, {{523.25, 12.868, 1.838}, {523.25, 6562.5, 937.5}}},
    // Blanks mean nothing, even inside a command; letters in either case.
    {"  c  8 .  o 3 a ", -1, {{523.25, 328.125, 46.875}, {440.00, 437.5, 62.5}}},
    {"", -1, {}},
    {"MF MB MN ML MS mf", -1, {}},
    // A break in the grammar: what came before plays, the rest is ignored.
    {"C D X E", 3, {{523.25, 437.5, 62.5}, {587.33, 437.5, 62.5}}},
    {"C O7 C", 1, {{523.25, 437.5, 62.5}}},
    {"C O C", 1, {{523.25, 437.5, 62.5}}},
    {"C N85 C", 1, {{523.25, 437.5, 62.5}}},
    {"C C0", 1, {{523.25, 437.5, 62.5}}},
    {"C C65", 1, {{523.25, 437.5, 62.5}}},
    {"C C64", -1, {{523.25, 437.5, 62.5}, {523.25, 27.344, 3.906}}},
    {"L0 C", 0, {}},
    {"L65 C", 0, {}},
    {"T31 C", 0, {}},
    {"T256 C", 0, {}},
    {"P0", 0, {}},
    {"P", 0, {}},
    {"P65", 0, {}},
    {"MX C", 0, {}},
    {"M", 0, {}},
    {". C", 0, {}},
    {"L4. C", 2, {}},
    {"C; D", 1, {{523.25, 437.5, 62.5}}},
    {"C L99999999999999999999999 C", 1, {{523.25, 437.5, 62.5}}},
    // No note lasts more than a minute: at T32 a whole note with five dots is the longest.
    {"T32 L1 C.....", -1, {{523.25, 49833.984375, 7119.140625}}},
    {"T32 L1 C......", 6, {}},
    {"T32 C.......................................................................", 3, {}},
};

TEST(MusicLanguage, CornerCases) {
  for (const Corner& c : corners) {
    size_t played = 0;
    std::vector<MusicNote> notes = parse_fresh(c.text, &played);
    size_t want = c.stops_at < 0 ? std::strlen(c.text) : static_cast<size_t>(c.stops_at);
    EXPECT_EQ(played, want) << '"' << c.text << '"';
    expect_notes(notes, c.notes, std::string("\"") + c.text + '"');
  }
}

TEST(MusicLanguage, SettingsCarryIntoTheNextString) {
  MusicSettings settings;
  EXPECT_EQ(settings.octave, 4);
  EXPECT_EQ(settings.length, 4);
  EXPECT_EQ(settings.tempo, 120);
  EXPECT_EQ(settings.style, MusicStyle::normal);
  EXPECT_FALSE(settings.background);

  std::vector<MusicNote> notes;
  sound_parse_music("O2 L8 T200 ML MB", settings, notes);
  EXPECT_TRUE(notes.empty());
  sound_parse_music("C", settings, notes);
  expect_notes(notes, {{130.81, 150, 0}}, "C after O2 L8 T200 ML");
  EXPECT_TRUE(settings.background);

  // A broken string keeps the settings made before its break, and none after.
  notes.clear();
  sound_parse_music("T240 O7 L2", settings, notes);
  EXPECT_EQ(settings.tempo, 240);
  EXPECT_EQ(settings.octave, 2);
  EXPECT_EQ(settings.length, 8);
  sound_parse_music("MF D", settings, notes);
  expect_notes(notes, {{146.83, 125, 0}}, "D after T240 O7");
  EXPECT_FALSE(settings.background);
}

TEST(MusicLanguage, NoteNumbersFollowEqualTemperament) {
  for (int n = sound_lowest_note; n < sound_highest_note; ++n)
    EXPECT_NEAR(sound_note_hz(n + 1) / sound_note_hz(n), 1.0594630943592953, 1e-12) << n;
  EXPECT_NEAR(sound_note_hz(37), 261.6256, 0.0001);  // middle C
  // N n and the letters agree on every note of every octave.
  const char* letters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (int octave = 0; octave <= 6; ++octave) {
    for (int k = 0; k < 12; ++k) {
      // Appended piece by piece: gcc 12 at -O3 sees a false overlap in a chain of operator+.
      std::string text = "O";
      text += std::to_string(octave);
      text += letters[k];
      text += " N";
      text += std::to_string(octave * 12 + k + 1);
      std::vector<MusicNote> notes = parse_fresh(text.c_str());
      ASSERT_EQ(notes.size(), 2u) << text;
      EXPECT_DOUBLE_EQ(notes[0].frequency_hz, notes[1].frequency_hz) << text;
    }
  }
}

}  // namespace
