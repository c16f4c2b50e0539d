// Sleeping through the ticks that have no work shows exactly what waking for each tick shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hosts/headless/host_headless.h"
#include "input/keyboard.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "kit/poll_pacing.h"
#include "kit/timer.h"
#include "rules/state.h"
#include "sound/speaker.h"
#include "ui/palette_anim.h"
#include "ui/tunes.h"
#include "ui/vocabulary.h"

namespace {

struct Played {
  std::vector<std::string> frames;  // each present: when, and the whole palette
  std::vector<int16_t> sound;
  std::vector<int> keys;
  uint32_t seed = 0;
  int wakes = 0;
};

void note_frame(Played& run) {
  std::string frame = std::to_string(headless_now_ms()) + ":";
  for (int i = 0; i < 16; ++i) {
    char entry[16];
    std::snprintf(entry, sizeof entry, " %d,%d,%d", headless_palette()[i][0],
                  headless_palette()[i][1], headless_palette()[i][2]);
    frame += entry;
  }
  run.frames.push_back(frame);
}

// The drift throughout, the blink over part of it, two tunes, and keys read while idle, in a
// delay and in a loop that spins on the keyboard, at times that fall between the ticks.
Played play(bool wake_for_every_tick, bool hidden_for_a_while = false) {
  headless_reset();
  kit_poll_restart();
  kit_poll_wake_for_every_tick(wake_for_every_tick);
  Played run;
  headless_on_present([&run] { note_frame(run); });
  EXPECT_TRUE(kit_open_display());
  kit_set_mode(DisplayMode::graphics);
  sound_open();
  headless_keep_audio(true);
  game.seed = 4242;
  game.quiet = false;
  flash = FlashState{0, 42};
  kit_set_palette_entry(colour::blue, 0, 0, 42);
  ui_drift_start();

  headless_key(1234, 'a');
  if (hidden_for_a_while) {
    headless_call(500, [] { headless_set_picture_shown(false); });
    headless_call(6000, [] { headless_set_picture_shown(true); });
  }
  headless_key(hidden_for_a_while ? 1000 : 7500, 'b');
  headless_key(3141, 'c');
  headless_key(1618, 'd');

  run.keys.push_back(kbd_read_key());
  ui_tune_cue(Tune::Fame1);
  ui_flash_start();
  run.keys.push_back(kbd_read_key());
  kit_delay(777);
  while (!kbd_key_waiting()) {
  }
  run.keys.push_back(kbd_read_key());
  ui_flash_stop();
  ui_tune_cue(Tune::Caught);
  run.keys.push_back(kbd_read_key());
  kit_delay(3000);
  ui_drift_stop();
  sound_close();

  run.sound = headless_audio_samples();
  run.seed = game.seed;
  run.wakes = headless_wait_count();
  headless_on_present(nullptr);
  kit_poll_wake_for_every_tick(false);
  return run;
}

TEST(TickSleep, SameColoursNotesAndKeysAsWakingForEveryTick) {
  const Played every = play(true);
  const Played sleeping = play(false);
  ASSERT_EQ(sleeping.frames.size(), every.frames.size());
  for (size_t i = 0; i < every.frames.size(); ++i) {
    ASSERT_EQ(sleeping.frames[i], every.frames[i]) << "frame " << i;
  }
  EXPECT_EQ(sleeping.keys, (std::vector<int>{'a', 'b', 'c', 'd'}));
  EXPECT_EQ(sleeping.keys, every.keys);
  EXPECT_EQ(sleeping.seed, every.seed);
  EXPECT_GT(every.sound.size(), 48000u);
  EXPECT_EQ(sleeping.sound, every.sound);
  // Every wake shows a new frame, takes a key, ends a delay or looks at a tune's end: a hook
  // that asked to be woken too early would add a wake for nothing every few ticks.
  EXPECT_LE(sleeping.wakes, static_cast<int>(sleeping.frames.size()) + 12);
  EXPECT_GT(every.wakes, 2 * sleeping.wakes);
}

std::vector<std::string> frames_between(const Played& run, uint64_t from_ms, uint64_t to_ms) {
  std::vector<std::string> frames;
  for (const std::string& frame : run.frames) {
    const uint64_t at_ms = std::stoull(frame);
    if (at_ms >= from_ms && at_ms < to_ms) frames.push_back(frame);
  }
  return frames;
}

std::string colours_of(const std::string& frame) { return frame.substr(frame.find(':')); }

TEST(TickSleep, AHiddenPictureCatchesUpWithTheColoursItWouldHaveHad) {
  constexpr uint64_t hidden_ms = 1734, shown_ms = 7734;  // as play() hides it
  const Played shown = play(false);
  const Played hidden = play(false, true);
  EXPECT_EQ(hidden.keys, shown.keys);
  EXPECT_EQ(hidden.seed, shown.seed);  // the drift drew as often
  EXPECT_EQ(hidden.sound, shown.sound);
  EXPECT_EQ(frames_between(hidden, 0, hidden_ms), frames_between(shown, 0, hidden_ms));
  // Nothing presented while hidden; at once when shown, with the colours of that moment.
  const std::vector<std::string> while_hidden = frames_between(hidden, hidden_ms, shown_ms + 1);
  ASSERT_EQ(while_hidden.size(), 1u);
  EXPECT_EQ(std::stoull(while_hidden[0]), shown_ms);
  const std::vector<std::string> before_shown = frames_between(shown, 0, shown_ms + 1);
  EXPECT_EQ(colours_of(while_hidden[0]), colours_of(before_shown.back()));
  EXPECT_EQ(frames_between(hidden, shown_ms + 1, UINT64_MAX),
            frames_between(shown, shown_ms + 1, UINT64_MAX));
  // Hidden, the program did not wake for the drift.
  EXPECT_LT(hidden.wakes + 40, shown.wakes);
}

}  // namespace
