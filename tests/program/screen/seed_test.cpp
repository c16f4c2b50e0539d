// Start-up's seed: a value given, or the clock's.
#include <gtest/gtest.h>

#include "game/main_loop.h"
#include "hosts/headless/host_headless.h"
#include "rules/state.h"

namespace {

TEST(RandomGenerator, SeedingFromAValueOrTheClock) {
  headless_reset();
  game_seed_random(-2);
  EXPECT_EQ(game.seed, 0xFFFFFFFEu);  // sign-extended
  game_seed_random(300);
  EXPECT_EQ(game.seed, 300u);
  headless_set_calendar_seconds(0x12345678);
  game_seed_random(0);
  EXPECT_EQ(game.seed, 0x5678u);  // the low 16 bits of the clock
}

}  // namespace
