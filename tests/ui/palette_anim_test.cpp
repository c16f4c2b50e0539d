// The drift of colour 9 and the blink of colour 1 on the tick chain.
#include "ui/palette_anim.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "hosts/headless/host_headless.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "kit/timer.h"
#include "rules/state.h"

namespace {

using Rgb = std::array<int, 3>;

// Copies the three bytes out, so a kept value stays as it was when the palette moves on.
Rgb entry(int index) {
  const uint8_t* c = kit_palette()[index];
  return {c[0], c[1], c[2]};
}

// One draw of the game's own generator from `seed`, leaving game.seed as it was: tests pick
// seeds by the draw they give.
struct Draw {
  uint32_t seed_after;
  int value;
};
// random_below works on the global game.seed, so the seed is lent to it for one draw and the old
// value put back; the drift's own sequence is not disturbed.
Draw draw_from(uint32_t seed, int n) {
  const uint32_t saved = game.seed;
  game.seed = seed;
  const int value = random_below(n);
  const Draw draw{game.seed, value};
  game.seed = saved;
  return draw;
}
// Asks for a draw below 1 just to move the seed on. Comparing it with the drift's seed holds only
// if the step of the seed does not depend on the bound.
uint32_t next_seed(uint32_t seed) { return draw_from(seed, 1).seed_after; }
// Tries seeds upwards from 1 with no end, so bits must lie within mask or it never returns. With
// mask 40 and bits 8 the draw has bit 3 set and bit 5 clear; the other bits may be anything.
uint32_t seed_whose_draw(uint16_t mask, uint16_t bits) {
  for (uint32_t seed = 1;; ++seed) {
    if ((draw_from(seed, 0x7FFF).value & mask) == bits) return seed;
  }
}

// Sits under the hooks and records what every tick left in the palette.
struct Observer {
  static inline std::vector<Rgb> colour1;
  static inline std::vector<Rgb> colour9;
  static inline TickHandler below = nullptr;
  // Reads the palette before passing the tick on to the handler found at install.
  static void tick() {
    colour1.push_back(entry(1));
    colour9.push_back(entry(9));
    if (below) below();
  }
  // Goes in before ui_drift_start or ui_flash_start, so that their hooks lie above it and a step
  // made on a tick is already in that tick's sample.
  static void install() {
    below = kit_timer_vector();
    kit_set_timer_vector(tick);
  }
};

class PaletteAnim : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    ASSERT_TRUE(kit_open_display());
    kit_set_mode(DisplayMode::graphics);
    kit_set_palette_entry(1, 0, 0, 42);
    // Differs from the 0, 0, 42 expected after ui_drift_start, so a start that wrote nothing would
    // be noticed.
    kit_set_palette_entry(9, 5, 5, 5);
  }
  // Runs the virtual clock until n more ticks reached the observer (ticks are ~55 ms apart).
  void run_ticks(size_t n) {
    // Each wait is shorter than a tick, so a pass brings at most one and the loop ends on exactly
    // n. Without an installed Observer the count never grows and the loop never ends.
    const size_t target = Observer::colour1.size() + n;
    while (Observer::colour1.size() < target) kit_wait_until_ms(kit_now_ms() + 50);
  }
};

// Red and green start at 0, below the range, so the first step lifts both to 10 and flips their
// directions, whatever the draw. Only blue depends on it: 42 falling by 4 gives 38 when bit 5 is
// set.
TEST_F(PaletteAnim, FirstDriftStepFromTheStartColour) {
  struct {
    uint16_t bits;  // bits 3 and 5 of the draw: the green and blue steps
    int blue;
  } cases[] = {{0, 42}, {8, 42}, {32, 38}, {40, 38}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    kit_set_palette_entry(1, 0, 0, 42);
    const uint32_t seed = seed_whose_draw(8 | 32, c.bits);
    game.seed = seed;
    ui_drift_start();
    EXPECT_EQ(entry(9), (Rgb{0, 0, 42}));
    EXPECT_EQ(drift.red_dir, 0);
    EXPECT_EQ(drift.green_dir, -1);
    EXPECT_EQ(drift.blue_dir, 0);
    for (int i = 0; i < 3; ++i) ui_drift_tick();
    EXPECT_EQ(entry(9), (Rgb{0, 0, 42}));
    // The three ticks before a step must not draw.
    EXPECT_EQ(game.seed, seed);
    ui_drift_tick();
    EXPECT_EQ(game.seed, next_seed(seed));  // one draw
    EXPECT_EQ(entry(9), (Rgb{10, 10, c.blue}));
    EXPECT_EQ(drift.red_dir, -1);   // turned rising
    EXPECT_EQ(drift.green_dir, 0);  // turned falling
    EXPECT_EQ(drift.blue_dir, 0);
    EXPECT_EQ(drift.counter, 0);
    ui_drift_stop();
  }
}

// Direction -1 rises and 0 falls; red and green step by 2, blue by 4. Passing a bound clamps and
// turns: 52 + 2 = 54 becomes 53, now falling. Standing on 10 without a step does not turn.
TEST_F(PaletteAnim, BouncesAtTenAndFiftyThree) {
  struct Case {
    const char* what;
    int red, green, blue, red_dir, green_dir, blue_dir;
    uint16_t bits;  // 4 red step, 8 green step, 32 blue step
    Rgb after;
    int red_after, green_after, blue_after;
  } cases[] = {
      {"at 10 falling without a step", 10, 10, 10, 0, 0, 0, 0, {10, 10, 10}, 0, 0, 0},
      {"at 10 falling with a step", 10, 10, 10, 0, 0, 0, 4 | 8 | 32, {10, 10, 10}, -1, -1, -1},
      {"52 rising with a step", 52, 52, 50, -1, -1, -1, 4 | 8 | 32, {53, 53, 53}, 0, 0, 0},
      {"53 falling with a step", 53, 53, 53, 0, 0, 0, 4 | 8 | 32, {51, 51, 49}, 0, 0, 0},
      {"only red steps", 30, 30, 30, -1, 0, -1, 4, {32, 30, 30}, -1, 0, -1},
      {"only green steps", 30, 30, 30, -1, 0, -1, 8, {30, 28, 30}, -1, 0, -1},
      {"only blue steps", 30, 30, 30, -1, 0, -1, 32, {30, 30, 34}, -1, 0, -1},
  };
  ui_drift_start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Counter 3 makes the next tick the fourth, the one that steps.
    drift = DriftState{3, c.red, c.green, c.blue, c.red_dir, c.green_dir, c.blue_dir};
    game.seed = seed_whose_draw(4 | 8 | 32, c.bits);
    ui_drift_tick();
    EXPECT_EQ(entry(9), c.after);
    EXPECT_EQ((Rgb{drift.red_dir, drift.green_dir, drift.blue_dir}),
              (Rgb{c.red_after, c.green_after, c.blue_after}));
  }
}

TEST_F(PaletteAnim, DriftStaysInRangeOnTheVirtualClock) {
  Observer::install();
  game.seed = 12345;
  ui_drift_start();
  const uint32_t seed = game.seed;
  run_ticks(20000);  // about 18 minutes
  ui_drift_stop();
  EXPECT_EQ(kit_timer_vector(), &Observer::tick);

  // Both begin beyond the opposite bound, so the final checks pass only if the drift really
  // reached 10 and 53.
  int lowest = 63, highest = 0;
  uint32_t replay = seed;
  for (size_t i = 0; i < Observer::colour9.size(); ++i) {
    const Rgb now = Observer::colour9[i];
    const Rgb before = i == 0 ? Rgb{0, 0, 42} : Observer::colour9[i - 1];
    if ((i + 1) % 4 != 0) {
      ASSERT_EQ(now, before) << "tick " << i + 1;  // a step only every fourth tick
      continue;
    }
    // Follows the drift's seed independently, one draw for each fourth tick; an extra or skipped
    // draw leaves the two apart at the end.
    replay = next_seed(replay);
    for (int v : now) {
      ASSERT_GE(v, 10) << "tick " << i + 1;
      ASSERT_LE(v, 53) << "tick " << i + 1;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  }
  EXPECT_EQ(game.seed, replay);  // one draw per step, no more
  EXPECT_EQ(lowest, 10);
  EXPECT_EQ(highest, 53);

  // Once removed, the drift leaves colour 9 where it was.
  const Rgb last = entry(9);
  // Time for ten more steps, had the hook stayed in the chain.
  run_ticks(40);
  EXPECT_EQ(entry(9), last);
}

// The start shows 63 at once but leaves the stored level at 42, so the step at tick 4 writes 63
// again and the first bright run lasts seven ticks, the later ones four.
TEST_F(PaletteAnim, FlashAlternatesEveryFourTicksAndStopsOnBlue) {
  Observer::install();
  ui_flash_start();
  EXPECT_EQ(entry(1), (Rgb{63, 63, 63}));
  run_ticks(24);
  std::vector<int> levels;
  for (const Rgb& c : Observer::colour1) {
    ASSERT_TRUE(c[0] == c[1] && c[1] == c[2]);
    levels.push_back(c[0]);
  }
  // From the load-time level 42: the first step writes 63, the second 42.
  const std::vector<int> expected = {63, 63, 63, 63, 63, 63, 63, 42, 42, 42, 42, 63,
                                     63, 63, 63, 42, 42, 42, 42, 63, 63, 63, 63, 42};
  EXPECT_EQ(levels, expected);
  ui_flash_stop();
  EXPECT_EQ(kit_timer_vector(), &Observer::tick);
  EXPECT_EQ(entry(1), (Rgb{0, 0, 42}));
}

TEST_F(PaletteAnim, FlashStopRestoresBlueInEveryPhase) {
  Observer::install();
  // Zero stops straight after the start. The counter carries over between rounds, so the stops
  // come after 0, 1, 3, 6, 10 and so on up to 36 ticks in total.
  for (size_t ticks = 0; ticks < 9; ++ticks) {
    ui_flash_start();
    run_ticks(ticks);
    ui_flash_stop();
    EXPECT_EQ(entry(1), (Rgb{0, 0, 42})) << ticks;
    EXPECT_EQ(kit_timer_vector(), &Observer::tick);
  }
}

TEST_F(PaletteAnim, FlashCounterAndLevelPersistBetweenEntries) {
  Observer::install();
  ui_flash_start();
  run_ticks(10);  // steps at ticks 4 (63) and 8 (42); counter 2
  ui_flash_stop();
  EXPECT_EQ(flash.level, 42);
  EXPECT_EQ(flash.counter, 2);
  ui_flash_start();
  Observer::colour1.clear();
  // With counter 2 kept, the steps fall on the second tick (63) and the sixth (42). A start that
  // reset the counter would step on the fourth and show 63 in all six.
  run_ticks(6);
  std::vector<int> levels;
  for (const Rgb& c : Observer::colour1) levels.push_back(c[0]);
  EXPECT_EQ(levels, (std::vector<int>{63, 63, 63, 63, 63, 42}));
  ui_flash_stop();
}

TEST_F(PaletteAnim, ColourNineDriftsWhileTheFlashRuns) {
  Observer::install();
  ui_drift_start();
  ui_flash_start();
  run_ticks(200);
  size_t changes = 0;
  for (size_t i = 1; i < Observer::colour9.size(); ++i) {
    changes += Observer::colour9[i] != Observer::colour9[i - 1];
  }
  // 200 ticks hold 50 steps, but a step whose draw has none of the three bits set can leave the
  // colour alone, hence the lower bound.
  EXPECT_GT(changes, 20u);
  EXPECT_NE(Observer::colour1.front(), Observer::colour1.back());
  ui_flash_stop();
  ui_drift_stop();
  // Both hooks are off again, taken down in the reverse of the order they were started.
  EXPECT_EQ(kit_timer_vector(), &Observer::tick);
}

}  // namespace
