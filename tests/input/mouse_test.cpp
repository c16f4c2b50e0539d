/*
 * Feeds the mouse layer from the host's side, directly or through the headless script, and reads
 * it back as the game does. A reported position appears in mouse_x and mouse_y at the next
 * mouse_state call, clamped to the current ranges, while a press is remembered until it has been
 * read, so a short click is not lost. Showing and hiding the pointer moves a 16-bit level that can
 * wrap. Each test calls mouse_reset before its checks, which puts that level back to zero.
 */
#include "input/mouse.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/host_headless.h"
#include "input/keyboard.h"
#include "kit/poll.h"
#include "system/host.h"

namespace {

// Level and visibility are listed apart because they can disagree. HH wraps the level to 65534;
// one S would make 65535, which is above 1, so the level is set to 1. The pointer itself still has
// two hides to make up for and appears only at the third S.
struct LevelCase {
  const char* steps;  // S = mouse_show, H = mouse_hide, after mouse_reset
  uint16_t level;
  bool visible;
};

// GoogleTest finds this by the argument's namespace and prints the steps in place of the struct's
// raw bytes.
void PrintTo(const LevelCase& c, std::ostream* out) { *out << '"' << c.steps << '"'; }

class PointerLevel : public testing::TestWithParam<LevelCase> {};

TEST_P(PointerLevel, FollowsTheDriverArithmetic) {
  const LevelCase& c = GetParam();
  // Without a mouse the pointer stays hidden whatever is called, so the table would mean nothing.
  ASSERT_NE(mouse_reset(), 0);
  for (const char* step = c.steps; *step; ++step) {
    if (*step == 'S') mouse_show();
    if (*step == 'H') mouse_hide();
  }
  EXPECT_EQ(mouse_pointer_level(), c.level) << c.steps;
  EXPECT_EQ(mouse_pointer_visible(), c.visible) << c.steps;
}

INSTANTIATE_TEST_SUITE_P(Table, PointerLevel,
                         testing::Values(LevelCase{"", 0, false},         //
                                         LevelCase{"S", 1, true},         //
                                         LevelCase{"SS", 1, true},        // stays at 1
                                         LevelCase{"SSH", 0, false},      // one hide hides
                                         LevelCase{"H", 65535, false},    // 0 wraps
                                         LevelCase{"HS", 0, false},       //
                                         LevelCase{"HSS", 1, true},       //
                                         LevelCase{"SHHSS", 1, true},     // nested pair
                                         LevelCase{"SHSHS", 1, true},     //
                                         LevelCase{"HH", 65534, false},   //
                                         LevelCase{"HHS", 1, false},      // 65535: above 1
                                         LevelCase{"HHSS", 1, false},     // driver owes one
                                         LevelCase{"HHSSS", 1, true},     //
                                         LevelCase{"SSSH", 0, false},     //
                                         LevelCase{"SHHHSS", 1, false},   //
                                         LevelCase{"SHHHSSS", 1, true}),  //
                         [](const testing::TestParamInfo<LevelCase>& param_info) {
                           // Test names must be unique and made of letters, digits and
                           // underscores, so the empty case is spelled out as "reset".
                           return std::string("after_") +
                                  (*param_info.param.steps ? param_info.param.steps : "reset");
                         });

TEST(Mouse, ResetHidesThePointerAndAnswersTheHost) {
  EXPECT_EQ(mouse_reset(), 1);
  EXPECT_EQ(mouse_present, 1);
  mouse_show();
  EXPECT_TRUE(mouse_pointer_visible());
  EXPECT_EQ(mouse_reset(), 1);
  EXPECT_EQ(mouse_pointer_level(), 0);
  EXPECT_FALSE(mouse_pointer_visible());

  // The host is asked again at each reset, so the change is noticed there, and showing the pointer
  // then has no effect.
  headless_set_mouse_available(false);
  EXPECT_EQ(mouse_reset(), 0);
  EXPECT_EQ(mouse_present, 0);
  mouse_show();
  EXPECT_FALSE(mouse_pointer_visible());
}

TEST(Mouse, RangesClampWhatTheHostReports) {
  mouse_reset();
  struct Case {
    int16_t host_x, host_y, x, y;
  };
  // The letterbox border reports positions outside the screen.
  for (const Case& c : {Case{-5, 500, 0, 479}, Case{700, -3, 639, 0}, Case{320, 240, 320, 240}}) {
    mouse_host_move(c.host_x, c.host_y);
    mouse_state();
    EXPECT_EQ(mouse_x, c.x);
    EXPECT_EQ(mouse_y, c.y);
  }
  mouse_set_x_range(100, 200);
  // The range becomes 250 to 300, so 400 is cut to 300 below and 260 passes unchanged.
  mouse_set_y_range(300, 250);  // reversed limits are taken the right way round
  mouse_host_move(50, 400);
  mouse_state();
  EXPECT_EQ(mouse_x, 100);
  EXPECT_EQ(mouse_y, 300);
  mouse_host_move(150, 260);
  mouse_state();
  EXPECT_EQ(mouse_x, 150);
  EXPECT_EQ(mouse_y, 260);
}

TEST(Mouse, PositionIsKeptUntilTheNextStateCall) {
  mouse_reset();
  headless_mouse_move(0, 10, 20);
  mouse_state();
  ASSERT_EQ(mouse_x, 10);
  mouse_host_move(30, 40);
  EXPECT_EQ(mouse_x, 10);
  EXPECT_EQ(mouse_y, 20);
  mouse_state();
  EXPECT_EQ(mouse_x, 30);
  EXPECT_EQ(mouse_y, 40);
}

TEST(Mouse, ButtonsAndPressCount) {
  mouse_reset();
  headless_click(10, 100, 120);
  headless_click(100, 200, 220);
  headless_key(1000, 'x');
  // Wait for the first press to be seen down.
  while (!(mouse_state() & 1)) {
  }
  EXPECT_EQ(mouse_x, 100);
  EXPECT_EQ(mouse_y, 120);
  // The loop stopped at the first press, before the second click, which comes 100 ms later in the
  // script.
  EXPECT_EQ(headless_now_ms(), 10u);
  // Only the keyboard is polled here, so the second click goes down and up without a mouse_state
  // call in between.
  while (!kbd_key_waiting()) {
  }
  EXPECT_EQ(mouse_state() & 1, 1);  // the second click, released unseen, reads down once
  EXPECT_EQ(mouse_state() & 1, 0);
  EXPECT_EQ(mouse_x, 200);
  EXPECT_EQ(mouse_press_count(0), 2);
  EXPECT_EQ(mouse_press_count(0), 0);  // the query resets the count

  mouse_host_button(1, true);
  EXPECT_EQ(mouse_state(), 2);  // bit 1: right
  EXPECT_EQ(mouse_press_count(1), 1);
  EXPECT_EQ(mouse_press_count(0), 0);
  mouse_host_button(1, true);  // a repeated down is not a new press
  EXPECT_EQ(mouse_press_count(1), 0);
  // An index that belongs to no button counts nothing.
  EXPECT_EQ(mouse_press_count(7), 0);
}

// A real window can hand over a quick click's press and release in one pump.
TEST(Mouse, AClickReleasedBeforeAnyReadStillReadsAsDownOnce) {
  // Clears the script first, so that no queued event can mix with the direct reports below.
  headless_reset();
  mouse_reset();
  mouse_host_button(0, true);
  mouse_host_button(0, false);
  EXPECT_EQ(mouse_state() & 1, 1);
  EXPECT_EQ(mouse_state() & 1, 0);
  EXPECT_EQ(mouse_press_count(0), 1);
  mouse_host_button(0, true);  // held: down as long as it is held, no more
  EXPECT_EQ(mouse_state() & 1, 1);
  EXPECT_EQ(mouse_state() & 1, 1);
  mouse_host_button(0, false);
  // This press was already read as down, so its release shows at once, with no extra down reading.
  EXPECT_EQ(mouse_state() & 1, 0);
}

}  // namespace
