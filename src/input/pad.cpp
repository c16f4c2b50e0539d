#include "input/pad.h"

#include <cmath>
#include <numbers>

#include "input/keys.h"

namespace {

constexpr int32_t none = -1;

// The stick counts as pushed out beyond this share of its travel, and as back once inside
// the smaller one, so that a stick held near the edge does not move twice.
constexpr double push_out_share = 0.6;
constexpr double come_back_share = 0.35;
constexpr double axis_travel = 32767.0;

}  // namespace

int32_t pad_button_code(PadButton button) {
  switch (button) {
    case PadButton::south:
      return ' ';  // stay
    case PadButton::east:
      return 't';  // Teleport
    case PadButton::west:
      return 's';  // Sonic Screwdriver
    case PadButton::north:
      return 'l';  // Last Stand
    case PadButton::left_shoulder:
    case PadButton::right_shoulder:
      return 'o';  // One-to-one
    case PadButton::start:
      return 'n';  // New game
    case PadButton::back:
      return key::escape;  // Exit, and out of a card
    default:
      return none;
  }
}

int32_t pad_direction_code(bool up, bool down, bool left, bool right) {
  const int dy = (down ? 1 : 0) - (up ? 1 : 0);
  const int dx = (right ? 1 : 0) - (left ? 1 : 0);
  // The keypad's diagonals: Home is up and left, PgUp up and right, and so on.
  static constexpr int32_t codes[3][3] = {
      {key::home, key::up, key::page_up},
      {key::left, none, key::right},
      {key::end, key::down, key::page_down},
  };
  return codes[dy + 1][dx + 1];
}

int32_t PadStick::moved_to(int x, int y) {
  const double distance = std::hypot(x / axis_travel, y / axis_travel);
  if (pushed_out_) {
    if (distance < come_back_share) pushed_out_ = false;
    return none;
  }
  if (distance < push_out_share) return none;
  pushed_out_ = true;
  // Eighths of the circle, centred on the eight directions; 0 is right, growing downwards.
  const double eighth =
      std::atan2(static_cast<double>(y), static_cast<double>(x)) / (std::numbers::pi / 4);
  const int sector = (static_cast<int>(std::lround(eighth)) + 8) % 8;
  static constexpr bool right[8] = {true, true, false, false, false, false, false, true};
  static constexpr bool down[8] = {false, true, true, true, false, false, false, false};
  static constexpr bool left[8] = {false, false, false, true, true, true, false, false};
  static constexpr bool up[8] = {false, false, false, false, false, true, true, true};
  const auto s = static_cast<unsigned>(sector);
  return pad_direction_code(up[s], down[s], left[s], right[s]);
}
