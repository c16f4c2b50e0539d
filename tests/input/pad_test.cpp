// The pad's mapping: a game controller's buttons, d-pad and stick as the game's keys.
#include "input/pad.h"

#include <gtest/gtest.h>

namespace {

// The scan code is in the high byte and the low byte is zero, so the keyboard buffer hands such a
// key over as two reads: 0x4800 gives 0, then 0x48.
constexpr int32_t up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
constexpr int32_t up_left = 0x4700, up_right = 0x4900, down_left = 0x4F00, down_right = 0x5100;

TEST(PadMapping, ButtonsGiveTheGamesKeys) {
  EXPECT_EQ(pad_button_code(PadButton::south), ' ');
  EXPECT_EQ(pad_button_code(PadButton::east), 't');
  EXPECT_EQ(pad_button_code(PadButton::west), 's');
  EXPECT_EQ(pad_button_code(PadButton::north), 'l');
  EXPECT_EQ(pad_button_code(PadButton::left_shoulder), 'o');
  EXPECT_EQ(pad_button_code(PadButton::start), 'n');
  EXPECT_EQ(pad_button_code(PadButton::back), 27);
  EXPECT_EQ(pad_button_code(PadButton::other), -1);
}

TEST(PadMapping, DpadArrowsCombineIntoEightDirectionsAndOppositesCancel) {
  struct Case {
    bool u, d, l, r;
    int32_t code;
  };
  // Opposites cancel before the rest is combined: up, down and right together leave right, while
  // up and down alone leave nothing, which is -1.
  const Case cases[] = {
      {true, false, false, false, up},       {false, true, false, false, down},
      {false, false, true, false, left},     {false, false, false, true, right},
      {true, false, true, false, up_left},   {true, false, false, true, up_right},
      {false, true, true, false, down_left}, {false, true, false, true, down_right},
      {true, true, false, false, -1},        {true, true, false, true, right},
      {false, false, false, false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pad_direction_code(c.u, c.d, c.l, c.r), c.code) << c.u << c.d << c.l << c.r;
  }
}

TEST(PadStick, MovesOncePerPushInTheEighthItPointsTo) {
  // An eighth reaches 22.5 degrees to either side of its direction. (30000, -10000) is about 18
  // degrees off the axis, so it is still right and not up_right.
  const struct {
    int x, y;
    int32_t code;
  } pushes[] = {
      {32767, 0, right},      {32767, 32767, down_right},
      {0, 32767, down},       {-32768, 32767, down_left},
      {-32768, 0, left},      {-30000, -30000, up_left},
      {0, -32768, up},        {23000, -23000, up_right},
      {30000, -10000, right},
  };
  for (const auto& push : pushes) {
    // A stick that has moved gives nothing more until it returns, so each push needs a new one.
    PadStick stick;
    EXPECT_EQ(stick.moved_to(push.x, push.y), push.code) << push.x << ", " << push.y;
  }
  // This one keeps its state through the whole sequence. At 15000 it still counts as pushed out;
  // at 5000 it is back and may move again.
  PadStick stick;
  EXPECT_EQ(stick.moved_to(10000, 0), -1);  // inside the dead zone
  EXPECT_EQ(stick.moved_to(30000, 0), right);
  EXPECT_EQ(stick.moved_to(32767, 0), -1);  // held out: no second move
  EXPECT_EQ(stick.moved_to(0, 30000), -1);  // swept round while out: still none
  EXPECT_EQ(stick.moved_to(15000, 0), -1);  // not back far enough
  EXPECT_EQ(stick.moved_to(5000, 0), -1);   // back
  EXPECT_EQ(stick.moved_to(0, -30000), up);
}

}  // namespace
