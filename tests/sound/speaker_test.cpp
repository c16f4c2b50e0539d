// The speaker on the headless host, whose virtual clock renders the audio as it moves: with a
// device and without one (silent, on the host clock), the same timing.
#include "sound/speaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hosts/headless/host_headless.h"
#include "kit/poll.h"
#include "kit/timer.h"
#include "rules/state.h"
#include "sound/music.h"
#include "ui/tunes.h"
#include "wave_measure.h"

namespace {

// When each of tune 1's eleven notes ends, ms from its start.
const double tune1_ends_ms[11] = {800,     1600,    1800,    2600,    3133.33, 3333.33,
                                  3733.33, 4133.33, 4533.33, 4933.33, 5833.33};

// Each test runs twice: with an audio device when the parameter is true, silent when it is false.
// The host is reset and the device chosen before the speaker opens. Times are read from the
// virtual clock, so exact comparisons are possible.
class Speaker : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    headless_reset();
    headless_set_audio_available(GetParam());
    kit_wait_until_ms(1000);  // not at the clock's start, so nothing lines up by chance
    sound_open();
  }
  void TearDown() override { sound_close(); }
};

INSTANTIATE_TEST_SUITE_P(DeviceOrSilent, Speaker, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Device" : "Silent";
                         });

TEST_P(Speaker, BackgroundTuneReturnsAtOnceAndCountsDown) {
  const uint64_t start_ms = kit_now_ms();
  EXPECT_EQ(sound_play(tune_table[1], 1), SoundResult::played);
  // The clock hasn't moved, so a background tune is only queued by the call.
  EXPECT_EQ(kit_now_ms(), start_ms);
  EXPECT_EQ(sound_notes_left(), 11);
  for (int i = 0; i < 11; ++i) {
    // Looks just before and just after each end, rounded outwards to whole milliseconds. Note 4
    // ends at 3133.33: at 3132 there are 7 notes left, at 3135 there are 6.
    kit_wait_until_ms(start_ms + static_cast<uint64_t>(std::floor(tune1_ends_ms[i])) - 1);
    EXPECT_EQ(sound_notes_left(), 11 - i) << "before the end of note " << i;
    kit_wait_until_ms(start_ms + static_cast<uint64_t>(std::ceil(tune1_ends_ms[i])) + 1);
    EXPECT_EQ(sound_notes_left(), 10 - i) << "after the end of note " << i;
  }
}

TEST_P(Speaker, ForegroundTuneHoldsTheCallerForItsLength) {
  uint64_t start_ms = kit_now_ms();
  EXPECT_EQ(sound_play("MF T120 L4 O3 C D E", 1), SoundResult::played);
  // Three quarters at T120 last 500 ms each, and MF makes the call wait for them all.
  EXPECT_EQ(kit_now_ms() - start_ms, 1500u);
  EXPECT_EQ(sound_notes_left(), 0);

  // Tune 1 held to its end: what its notes add up to, 5833.33 ms.
  start_ms = kit_now_ms();
  // The tune itself selects the background; the MF added after it is the last word, so the whole
  // tune is waited for.
  EXPECT_EQ(sound_play((std::string(tune_table[1]) + " MF").c_str(), 1), SoundResult::played);
  EXPECT_NEAR(static_cast<double>(kit_now_ms() - start_ms), 5833.33, 1.0);
}

int ticks_seen = 0;
TickHandler chained = nullptr;
// Counts a tick and passes it on to the handler that was installed before, if there was one, so
// that its work continues during the test.
void count_tick() {
  ++ticks_seen;
  if (chained) chained();
}

TEST_P(Speaker, NextTuneWaitsThroughThePollForTheOneStillPlaying) {
  chained = kit_timer_vector();
  kit_set_timer_vector(count_tick);
  const uint64_t start_ms = kit_now_ms();
  ASSERT_EQ(sound_play(tune_table[1], 1), SoundResult::played);
  kit_wait_until_ms(start_ms + 2000);
  ticks_seen = 0;
  // Two seconds into tune 1, this call has to wait out the remaining 3833.33 ms; it then returns
  // with its own single note queued.
  ASSERT_EQ(sound_play(tune_table[0], 1), SoundResult::played);
  EXPECT_NEAR(static_cast<double>(kit_now_ms() - start_ms), 5833.33, 1.0);
  // 1193182 / 65536 is about 18.2 ticks a second, so the wait holds about 69.8 ticks, and counts
  // from 69 to 71 pass.
  EXPECT_NEAR(ticks_seen, 3833.33 * 1193182 / 65536 / 1000, 1.5);  // the ticks ran meanwhile
  EXPECT_EQ(sound_notes_left(), 1);
  // Tune 0 is one note of 12.868 ms sound and 1.838 ms silence, 14.7 ms in all, so it is over by
  // now.
  kit_wait_until_ms(kit_now_ms() + 15);
  EXPECT_EQ(sound_notes_left(), 0);
  // Puts the earlier handler back, so that count_tick isn't left installed for later tests.
  kit_set_timer_vector(chained);
}

TEST_P(Speaker, StopEmptiesTheQueueAtOnce) {
  ASSERT_EQ(sound_play(tune_table[1], 1), SoundResult::played);
  // At 1000 ms the second of the eleven notes is sounding, so the stop has both a current note and
  // waiting ones to drop.
  kit_wait_until_ms(kit_now_ms() + 1000);
  sound_stop();
  EXPECT_EQ(sound_notes_left(), 0);
  const uint64_t stopped_ms = kit_now_ms();
  EXPECT_EQ(sound_play("MB C", 1), SoundResult::played);  // nothing left to wait for
  EXPECT_EQ(kit_now_ms(), stopped_ms);
  EXPECT_EQ(sound_notes_left(), 1);
}

TEST_P(Speaker, CloseStopsAnyTune) {
  ASSERT_EQ(sound_play(tune_table[1], 1), SoundResult::played);
  sound_close();
  EXPECT_EQ(sound_notes_left(), 0);
  // Opening again must not bring back the rest of the old tune.
  sound_open();
  EXPECT_EQ(sound_notes_left(), 0);
  const uint64_t start_ms = kit_now_ms();
  EXPECT_EQ(sound_play("MF T120 C", 1),
            SoundResult::played);  // the player starts again at O4 L4 T120
  EXPECT_EQ(kit_now_ms() - start_ms, 500u);
}

TEST_P(Speaker, SettingsCarryFromCallToCall) {
  // This string has no notes, only settings. At T240 a quarter lasts 250 ms, so the eighth below
  // takes 125 ms.
  EXPECT_EQ(sound_play("T240 L8 MB", 1), SoundResult::played);
  uint64_t start_ms = kit_now_ms();
  EXPECT_EQ(sound_play("MF C", 1), SoundResult::played);
  EXPECT_EQ(kit_now_ms() - start_ms, 125u);
  start_ms = kit_now_ms();
  // Two eighths played twice make four notes of 125 ms, 500 ms together; MF also carries over from
  // the call before.
  EXPECT_EQ(sound_play("C D", 2), SoundResult::played);  // twice, still in the foreground
  EXPECT_EQ(kit_now_ms() - start_ms, 500u);
}

TEST_P(Speaker, BrokenStringPlaysWhatCameBefore) {
  // The result tells of the break although C and D were queued, so a result other than played
  // doesn't mean silence.
  EXPECT_NE(sound_play("MB C D X E", 1), SoundResult::played);
  EXPECT_EQ(sound_notes_left(), 2);
  // A null string and a repeat count of 0 are refused and leave the two queued notes alone.
  EXPECT_NE(sound_play(nullptr, 1), SoundResult::played);
  EXPECT_NE(sound_play("MB C", 0), SoundResult::played);
  EXPECT_EQ(sound_notes_left(), 2);
}

TEST_P(Speaker, NeverWaitsOnceQuitting) {
  ASSERT_EQ(sound_play(tune_table[1], 1), SoundResult::played);
  kit_request_quit();
  const uint64_t now_ms = kit_now_ms();
  // Two waits would be due here, for the tune still playing and for the new foreground notes;
  // after the quit request neither moves the clock.
  sound_play("MF C D E", 1);
  EXPECT_EQ(kit_now_ms(), now_ms);
}

TEST_P(Speaker, CueHonoursQuiet) {
  game.quiet = 1;
  for (int16_t k = 0; k < 5; ++k) ui_tune_cue(static_cast<Tune>(k));
  EXPECT_EQ(sound_notes_left(), 0);
  game.quiet = 0;
  // 5 and -1 lie just outside the tunes 0 to 4 and must queue nothing, even with quiet off.
  ui_tune_cue(static_cast<Tune>(5));
  ui_tune_cue(static_cast<Tune>(-1));
  EXPECT_EQ(sound_notes_left(), 0);
  ui_tune_cue(Tune::Caught);
  EXPECT_EQ(sound_notes_left(), 11);
  game.quiet = 1;  // turning quiet on leaves a tune that plays alone
  kit_wait_until_ms(kit_now_ms() + 1000);
  // The first note ended at 800 ms and the second lasts until 1600, so ten are left: the tune went
  // on under quiet.
  EXPECT_EQ(sound_notes_left(), 10);
}

TEST(SpeakerDevice, RendersTheCueFromTheNextSampleAtTheGrantedRate) {
  for (int rate_hz : {48000, 44100}) {
    headless_reset();
    headless_set_audio_rate(rate_hz);
    headless_keep_audio(true);
    sound_open();
    // Renders 100 ms of silence first, so the cue starts in the middle of the kept samples and the
    // part before it can be checked for stray sound.
    kit_wait_until_ms(kit_now_ms() + 100);
    const size_t cue_at = headless_audio_samples().size();
    // The foreground call returns after both 500 ms notes, with their samples already rendered.
    // The first A is not legato, and its 62.5 ms of silence lets the measurement tell the two
    // equal pitches apart.
    ASSERT_EQ(sound_play("MF T120 O3 A ML A", 1), SoundResult::played);
    const std::vector<int16_t>& out = headless_audio_samples();
    ASSERT_EQ(out.size(), cue_at + static_cast<size_t>(rate_hz));  // one second
    EXPECT_EQ(peak_of(out, 0, cue_at), 0);
    std::vector<int16_t> tune(out.begin() + static_cast<long>(cue_at), out.end());
    std::vector<MeasuredSound> sounds = measure_sounds(tune, rate_hz);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_LE(sounds[0].onset, 5u) << rate_hz;  // heard from the cue's own sample on
    EXPECT_NEAR(sounds[0].frequency_hz, 440.0, 0.05) << rate_hz;
    // The second note starts half a second in: sample 24000 at 48000 Hz, 22050 at 44100 Hz, give
    // or take 5.
    EXPECT_NEAR(static_cast<double>(sounds[1].onset), rate_hz / 2.0, 5) << rate_hz;
    sound_close();
  }
}

// Tune 4 names no octave: whichever tune came before it (they leave octaves 1, 1, 4 and 2),
// its first A sounds at 880 Hz, as it does from the player's start settings.
TEST(SpeakerDevice, EveryCueStartsFromTheStartSettings) {
  for (int before = 0; before < 4; ++before) {
    headless_reset();
    headless_keep_audio(true);
    sound_open();
    ui_tune_cue(static_cast<Tune>(before));
    while (sound_notes_left() > 0) kit_wait_until_ms(kit_now_ms() + 50);
    // A little more silence after the last note keeps the earlier tune out of the samples measured
    // from cue_at.
    kit_wait_until_ms(kit_now_ms() + 50);
    const size_t cue_at = headless_audio_samples().size();
    ui_tune_cue(Tune::Fame3);
    // 300 ms lies within the first A, which sounds for 411.765 ms, so the first sound measured is
    // that note alone.
    kit_wait_until_ms(kit_now_ms() + 300);
    const std::vector<int16_t>& out = headless_audio_samples();
    std::vector<int16_t> tune(out.begin() + static_cast<long>(cue_at), out.end());
    std::vector<MeasuredSound> sounds = measure_sounds(tune, 48000);
    ASSERT_FALSE(sounds.empty()) << "after tune " << before;
    EXPECT_NEAR(sounds[0].frequency_hz, 880.0, 0.5) << "after tune " << before;
    sound_close();
  }
}

// A plain TEST, because the Speaker fixture would open the speaker. Even a foreground string must
// return without waiting: the clock still reads 0 after the reset.
TEST(SpeakerClosed, CallsBeforeOpenAreHarmless) {
  headless_reset();
  EXPECT_NE(sound_play("MF C", 1), SoundResult::played);
  EXPECT_EQ(kit_now_ms(), 0u);
  EXPECT_EQ(sound_notes_left(), 0);
  sound_close();
}

}  // namespace
