// A game controller through the SDL host: SDL's own virtual controller, as the game sees it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "input/keyboard.h"
#include "kit/gfx.h"
#include "kit/poll.h"

namespace {

constexpr int32_t left = 0x4B00, up_right = 0x4900, down_left = 0x4F00;

// The real host with SDL's own virtual controller, plugged in and out while the game runs.
class VirtualPad : public testing::Test {
 protected:
  void SetUp() override {
    // The variables must be set before the display opens, since SDL reads them as it starts up.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy window never has the focus, without which SDL holds a controller's events back.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    ASSERT_TRUE(kit_open_display());
    kit_set_mode(DisplayMode::graphics);
  }
  void TearDown() override {
    // The pointer is null when a test has pulled the controller out or never plugged one in.
    if (joystick) SDL_JoystickClose(joystick);
    kit_set_mode(DisplayMode::text);
  }

  void plug_in() {
    // Attaching gives a device index, but the calls that set buttons and axes need an opened
    // joystick, so both are kept. The polls at the end let the host notice the new controller
    // before a test presses anything.
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    settle();
  }
  void pull_out() {
    SDL_JoystickClose(joystick);
    // Cleared so that TearDown does not close the same joystick again.
    joystick = nullptr;
    SDL_JoystickDetachVirtual(device);
    settle();
  }
  void button(SDL_GameControllerButton which, bool pressed) {
    SDL_JoystickSetVirtualButton(joystick, which, pressed ? 1 : 0);
  }
  void axis(SDL_GameControllerAxis which, int value) {
    // The value must lie within -32768 .. 32767, or the cast would change it.
    SDL_JoystickSetVirtualAxis(joystick, which, static_cast<Sint16>(value));
  }
  void settle() {
    // Several rounds, so that a change which takes more than one to come through still arrives
    // before the keys are read.
    for (int i = 0; i < 5; ++i) kit_poll(false);
  }
  // Empties the buffer, so each call returns only the keys that came since the one before.
  std::vector<int32_t> keys() {
    settle();
    std::vector<int32_t> read;
    while (kbd_key_waiting()) {
      int32_t code = kbd_read_key();
      // A zero announces an extended key and the next read gives its scan code: 0x4B becomes
      // 0x4B00, which is left.
      if (code == 0) code = kbd_read_key() * 256;
      read.push_back(code);
    }
    return read;
  }

  int device = -1;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(VirtualPad, ButtonsDpadAndStickReachTheGameAsKeys) {
  plug_in();
  button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(keys(), std::vector<int32_t>{' '});
  button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_TRUE(keys().empty());  // a release gives nothing
  button(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(keys(), std::vector<int32_t>{'n'});
  button(SDL_CONTROLLER_BUTTON_BACK, true);
  EXPECT_EQ(keys(), std::vector<int32_t>{27});
  button(SDL_CONTROLLER_BUTTON_START, false);
  button(SDL_CONTROLLER_BUTTON_BACK, false);
  // Held arrows: one move per press, and a second arrow joining the first moves diagonally.
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_EQ(keys(), std::vector<int32_t>{left});
  // A second look with the arrow still down: holding it must not repeat the move.
  EXPECT_TRUE(keys().empty());
  button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  EXPECT_EQ(keys(), std::vector<int32_t>{down_left});
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  // Two arrows pressed at once: one diagonal move.
  button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  // No poll comes between the two presses, so the host meets both at once and must not give an up
  // move first.
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  EXPECT_EQ(keys(), std::vector<int32_t>{up_right});
  button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  EXPECT_TRUE(keys().empty());
  axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  // Both axes are set before the poll for the same reason: the stick is to be judged once, at its
  // final corner.
  EXPECT_EQ(keys(), std::vector<int32_t>{down_left});
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  EXPECT_TRUE(keys().empty());
}

TEST_F(VirtualPad, PluggedInAndOutWhileRunning) {
  plug_in();
  button(SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(keys(), std::vector<int32_t>{'t'});
  pull_out();
  // The button was still down when the controller went; losing it must not produce a key.
  EXPECT_TRUE(keys().empty());
  plug_in();  // a new controller, opened as it arrives
  // A different button from before, so its key can only come from the controller just plugged in.
  button(SDL_CONTROLLER_BUTTON_X, true);
  EXPECT_EQ(keys(), std::vector<int32_t>{'s'});
}

}  // namespace
