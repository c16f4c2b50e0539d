#include "kit/poll.h"

#include <gtest/gtest.h>

#include <vector>

#include "hosts/headless/host_headless.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/timer.h"
#include "kit/vga.h"
#include "system/host.h"

namespace {

TEST(Poll, QuitMakesWaitsReturn) {
  headless_quit(100);
  kit_wait_until_ms(10000);
  EXPECT_EQ(headless_now_ms(), 100u);
  EXPECT_TRUE(kit_quit_requested());
  kit_delay(5000);  // returns at once once quitting
  EXPECT_EQ(headless_now_ms(), 100u);
}

TEST(Poll, RequestQuitFromTheProgram) {
  EXPECT_FALSE(kit_quit_requested());
  kit_request_quit();
  EXPECT_TRUE(kit_quit_requested());
  kit_wait_until_ms(1000);
  EXPECT_EQ(headless_now_ms(), 0u);
}

TEST(Poll, DelayPassesVirtualTimeWithoutQuitting) {
  // A wait that is not for input does not end the script's run.
  kit_delay(1500);
  EXPECT_EQ(headless_now_ms(), 1500u);
  EXPECT_FALSE(kit_quit_requested());
}

TEST(Poll, WaitingForInputWithTheScriptDoneAsksToQuit) {
  headless_key(300, 'x');
  while (!kbd_key_waiting()) {
  }
  EXPECT_FALSE(kit_quit_requested());
  kbd_read_key();
  while (!kbd_key_waiting() && !kit_quit_requested()) {
  }
  EXPECT_TRUE(kit_quit_requested());
}

TEST(Poll, OneQueryNeverSleepsASpinningLoopDoes) {
  headless_key(1000, 'k');
  // One query that finds nothing, as in a loop that empties the keyboard: no time passes.
  EXPECT_EQ(kbd_key_waiting(), 0);
  EXPECT_EQ(headless_now_ms(), 0u);
  // A loop spinning on the queries sleeps until the next event: no tick has work.
  int rounds = 0;
  while (!kbd_key_waiting()) ++rounds;
  EXPECT_EQ(headless_now_ms(), 1000u);
  EXPECT_LE(rounds, 4);
  kbd_read_key();

  // A hook that does not say when it has work is woken for on every tick.
  static TickHandler below = nullptr;
  below = kit_timer_vector();
  kit_set_timer_vector([] { below(); });
  headless_key(1000, 'k');
  const int waits_before = headless_wait_count();
  while (!kbd_key_waiting()) {
  }
  const int wakes = headless_wait_count() - waits_before;
  EXPECT_EQ(headless_now_ms(), 2000u);
  EXPECT_LE(wakes, 22);  // about one per tick over 1000 ms
  EXPECT_GE(wakes, 17);
  kit_set_timer_vector(below);
}

TEST(Poll, DrawingBetweenQueriesKeepsTheLoopAwake) {
  headless_key(100000, 'k');
  kit_set_mode(DisplayMode::graphics);
  int queries = 0;
  while (headless_now_ms() == 0) {  // spinning: soon sleeps
    kbd_key_waiting();
    ++queries;
  }
  EXPECT_LE(queries, 5);
  const uint64_t after_spin = headless_now_ms();
  // A game loop that draws between its queries (a step each turn) never sleeps.
  for (int i = 0; i < 50; ++i) {
    kit_set_colour(1 + i % 2);
    kit_line(0, 0, 10, 10);
    kbd_key_waiting();
    mouse_state();
    mouse_press_count(0);
  }
  EXPECT_EQ(headless_now_ms(), after_spin);
}

TEST(Poll, PresentsOnlyWhatChanged) {
  kit_set_mode(DisplayMode::graphics);
  kit_poll(false);
  const int presented = headless_present_count();
  EXPECT_GE(presented, 1);
  kit_poll(false);
  EXPECT_EQ(headless_present_count(), presented);

  kit_set_palette_entry(3, 10, 20, 30);
  kit_poll(false);
  EXPECT_EQ(headless_present_count(), presented + 1);
  EXPECT_EQ(headless_palette()[3][0], 10);
  EXPECT_EQ(headless_palette()[3][2], 30);

  kit_set_colour(5);
  kit_line(7, 9, 7, 9);
  kit_delay(10);
  EXPECT_EQ(headless_present_count(), presented + 2);
  EXPECT_EQ(headless_frame()[9 * screen_width + 7], 5);

  // The pointer shown or hidden is a change of what the screen shows, too.
  mouse_reset();
  mouse_show();
  kit_poll(false);
  EXPECT_EQ(headless_present_count(), presented + 3);
  EXPECT_TRUE(headless_pointer_visible());
  mouse_hide();
  mouse_show();
  kit_poll(false);  // hidden and shown again between presents: nothing to show
  EXPECT_EQ(headless_present_count(), presented + 3);
  mouse_hide();
  kit_poll(false);
  EXPECT_FALSE(headless_pointer_visible());
}

TEST(Poll, PaletteWritesFromATickArePresentedInTheSamePoll) {
  static TickHandler below = nullptr;
  below = kit_timer_vector();
  kit_set_timer_vector([] {
    kit_set_palette_entry(9, 63, 0, 0);
    below();
  });
  kit_wait_until_ms(56);
  EXPECT_EQ(headless_palette()[9][0], 63);
}

TEST(Poll, VgaDacBlockWritesThePalette) {
  const uint8_t table[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {60, 61, 62}};
  kit_identity_attributes();
  kit_set_dac_block(table, 13, 4);  // the last entry would be 16: not a colour
  int r = 0, g = 0, b = 0;
  kit_get_palette_entry(13, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{1, 2, 3}));
  kit_get_palette_entry(15, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{7, 8, 9}));
  kit_set_dac_block(table, 0, 1);
  kit_get_palette_entry(0, r, g, b);
  EXPECT_EQ(b, 3);
}

}  // namespace
