// The mouse driver, as the game expects it.
#pragma once
#include <cstdint>

extern int mouse_present;  // non-zero when a mouse answered mouse_reset
extern int mouse_x;        // position of the last mouse_state call, screen pixels
extern int mouse_y;

int mouse_reset();
void mouse_set_x_range(int min_x, int max_x);
void mouse_set_y_range(int min_y, int max_y);
void mouse_show();
void mouse_hide();
uint16_t mouse_pointer_level();     // for tests
bool mouse_pointer_visible();       // what the host shows
int mouse_state();                  // button bits, bit 0 = left; refreshes mouse_x, mouse_y
int mouse_press_count(int button);  // presses since the previous call

// Where a button last went down and last came up, in screen pixels within the ranges (the
// driver's press and release records); no poll, as of the last query.
struct MousePoint {
  int x = 0, y = 0;
};
MousePoint mouse_last_press(int button);
MousePoint mouse_last_release(int button);
