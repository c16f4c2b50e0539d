// A card closes at the moment its key arrives, however the poll sleeps between ticks.
#include <gtest/gtest.h>

#include <cstdint>

#include "card_test_support.h"
#include "hosts/headless/host_headless.h"
#include "kit/poll.h"
#include "kit/poll_pacing.h"
#include "rules/state.h"
#include "screens/cards.h"
#include "ui/palette_anim.h"

namespace {

constexpr uint32_t key_at_ms = 1000;

struct CloseCase {
  const char* name;
  bool wake_for_every_tick;
  bool pointer_moves_first;  // the key comes in the pump after a pointer move
};

class CardClose : public ::testing::TestWithParam<CloseCase> {};

// The key is due in the very pump that follows a mouse move, as a key typed while the hand
// still moves the mouse: the viewer's loop looks at the keyboard before that pump, and must not
// go to sleep on a key that it has not looked at yet.
TEST_P(CardClose, AKeyClosesTheCardTheMomentItArrives) {
  const CloseCase c = GetParam();
  prepare_screen(false);
  kit_poll_restart();
  kit_poll_wake_for_every_tick(c.wake_for_every_tick);
  game.mode = Mode::GameOver;  // nothing to redraw behind the card
  ui_drift_start();
  if (c.pointer_moves_first) {
    headless_mouse_move(key_at_ms, 200, 200);
    headless_key(0, ' ');
  } else {
    headless_key(key_at_ms, ' ');
  }
  headless_call(60000, [] {});  // something later to sleep towards
  screen_open_card(Card::About, 0);
  const uint64_t closed_ms = headless_now_ms();
  ui_drift_stop();
  kit_poll_wake_for_every_tick(false);
  EXPECT_EQ(closed_ms, key_at_ms);
}

INSTANTIATE_TEST_SUITE_P(
    Poll, CardClose,
    ::testing::Values(CloseCase{"SleepingThroughTicksKeyAlone", false, false},
                      CloseCase{"SleepingThroughTicksKeyAfterAMove", false, true},
                      CloseCase{"WakingEveryTickKeyAlone", true, false},
                      CloseCase{"WakingEveryTickKeyAfterAMove", true, true}),
    [](const ::testing::TestParamInfo<CloseCase>& param) { return std::string(param.param.name); });

}  // namespace
