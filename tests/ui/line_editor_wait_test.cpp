// The name entry takes a key the moment it arrives, however the poll sleeps between ticks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hosts/headless/host_headless.h"
#include "input/keys.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "kit/poll_pacing.h"
#include "ui/line_editor.h"
#include "ui/palette_anim.h"

namespace {

constexpr uint32_t enter_at_ms = 1000;

class LineEditorWait : public ::testing::TestWithParam<bool> {};

// Enter comes in the pump right after a pointer move, while the cursor blinks.
TEST_P(LineEditorWait, EnterEndsTheEntryTheMomentItArrives) {
  headless_reset();
  kit_poll_restart();
  kit_poll_wake_for_every_tick(GetParam());
  ASSERT_TRUE(kit_open_display());
  kit_set_mode(DisplayMode::graphics);
  mouse_reset();
  ui_drift_start();
  headless_mouse_move(enter_at_ms, 300, 300);
  headless_key(0, key::enter);
  headless_call(60000, [] {});  // something later to sleep towards
  char name[16] = "Ann";
  ui_edit_line(100, 100, name, 8, 15);
  const uint64_t ended_ms = headless_now_ms();
  ui_drift_stop();
  kit_poll_wake_for_every_tick(false);
  EXPECT_EQ(ended_ms, enter_at_ms);
  EXPECT_EQ(std::string(name), "Ann");
}

INSTANTIATE_TEST_SUITE_P(Poll, LineEditorWait, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "WakingEveryTick"
                                                          : "SleepingThroughTicks");
                         });

}  // namespace
