// The mouse driver over the host: the pointer's ranges, show/hide counters and presses.
#include "input/mouse.h"

#include <algorithm>
#include <array>
#include <utility>

#include "kit/gfx.h"
#include "kit/poll.h"
#include "kit/poll_pacing.h"
#include "system/host.h"

int mouse_present = 0;
int mouse_x = 0;
int mouse_y = 0;

namespace {

struct Mouse {
  int min_x = 0, max_x = screen_width - 1;
  int min_y = 0, max_y = screen_height - 1;
  int host_x = 0, host_y = 0;  // where the host last saw the pointer, unclamped
  int16_t buttons = 0;
  std::array<uint16_t, 3> presses{};
  std::array<MousePoint, 3> last_press{};
  std::array<MousePoint, 3> last_release{};
  // The driver's own counter: the pointer shows at 0, each hide takes one off, each show
  // adds one back up to 0.
  int driver_counter = -1;
  uint16_t level = 0;  // the program's pointer level beside the driver's counter
  int reported_buttons = 0;
  // Buttons pressed since the last mouse_state: a click whose press and release arrive in
  // one pump still reads as down once, or a quick click would be lost.
  int16_t unreported_presses = 0;
};

Mouse mouse;

void driver_show() {
  if (mouse.driver_counter < 0) ++mouse.driver_counter;
}

void driver_hide() { --mouse.driver_counter; }

int clamped_x() { return std::clamp(mouse.host_x, mouse.min_x, mouse.max_x); }
int clamped_y() { return std::clamp(mouse.host_y, mouse.min_y, mouse.max_y); }

// What mouse_state would tell that it has not told yet.
bool unreported_change() {
  return mouse.unreported_presses != 0 || mouse.buttons != mouse.reported_buttons ||
         clamped_x() != mouse_x || clamped_y() != mouse_y;
}

}  // namespace

int mouse_reset() {
  mouse_present = host_mouse_available() ? 1 : 0;
  mouse.min_x = 0;
  mouse.max_x = screen_width - 1;
  mouse.min_y = 0;
  mouse.max_y = screen_height - 1;
  mouse.presses.fill(0);
  mouse.last_press.fill(MousePoint{});
  mouse.last_release.fill(MousePoint{});
  mouse.driver_counter = -1;
  mouse.level = 0;
  kit_set_pointer_visible(mouse_pointer_visible());
  return mouse_present;
}

void mouse_set_x_range(int min_x, int max_x) {
  mouse.min_x = std::min(min_x, max_x);
  mouse.max_x = std::max(min_x, max_x);
}

void mouse_set_y_range(int min_y, int max_y) {
  mouse.min_y = std::min(min_y, max_y);
  mouse.max_y = std::max(min_y, max_y);
}

void mouse_show() {
  if (mouse.level == 0 || mouse.level == 1) driver_show();
  mouse.level = static_cast<uint16_t>(mouse.level + 1);
  if (mouse.level > 1) mouse.level = 1;
  kit_set_pointer_visible(mouse_pointer_visible());
}

void mouse_hide() {
  if (mouse.level != 0) driver_hide();
  mouse.level = static_cast<uint16_t>(mouse.level - 1);
  kit_set_pointer_visible(mouse_pointer_visible());
}

uint16_t mouse_pointer_level() { return mouse.level; }

bool mouse_pointer_visible() { return mouse_present != 0 && mouse.driver_counter == 0; }

int mouse_state() {
  kit_poll_for_query(unreported_change());
  const int x = clamped_x();
  const int y = clamped_y();
  const int buttons = mouse.buttons | mouse.unreported_presses;
  mouse.unreported_presses = 0;
  kit_poll_query_result(x != mouse_x || y != mouse_y || buttons != mouse.reported_buttons);
  mouse_x = x;
  mouse_y = y;
  mouse.reported_buttons = buttons;
  return buttons;
}

int mouse_press_count(int button) {
  const bool valid = button >= 0 && button < static_cast<int>(mouse.presses.size());
  kit_poll_for_query(valid && mouse.presses[static_cast<size_t>(button)] > 0);
  if (!valid) {
    kit_poll_query_result(false);
    return 0;
  }
  const uint16_t presses = std::exchange(mouse.presses[static_cast<size_t>(button)], 0);
  kit_poll_query_result(presses > 0);
  return std::min<int>(presses, 32767);  // the driver counts in a signed 16-bit word
}

MousePoint mouse_last_press(int button) {
  if (button < 0 || button >= static_cast<int>(mouse.last_press.size())) return {};
  return mouse.last_press[static_cast<size_t>(button)];
}

MousePoint mouse_last_release(int button) {
  if (button < 0 || button >= static_cast<int>(mouse.last_release.size())) return {};
  return mouse.last_release[static_cast<size_t>(button)];
}

// --- what the host delivers ---------------------------------------------------------------

void mouse_host_move(int16_t x, int16_t y) {
  if (x == mouse.host_x && y == mouse.host_y) return;
  kit_poll_note_input();
  mouse.host_x = x;
  mouse.host_y = y;
}

void mouse_host_button(int16_t button, bool down) {
  if (button < 0 || button > 2) return;
  kit_poll_note_input();
  const int16_t bit = static_cast<int16_t>(1 << button);
  const bool held = (mouse.buttons & bit) != 0;
  const MousePoint here{clamped_x(), clamped_y()};
  if (down && !held) mouse.last_press[static_cast<size_t>(button)] = here;
  if (!down && held) mouse.last_release[static_cast<size_t>(button)] = here;
  if (down && !held) {
    uint16_t& presses = mouse.presses[static_cast<size_t>(button)];
    if (presses < 65535) ++presses;
    mouse.unreported_presses = static_cast<int16_t>(mouse.unreported_presses | bit);
  }
  mouse.buttons = static_cast<int16_t>(down ? (mouse.buttons | bit) : (mouse.buttons & ~bit));
}
