// The mouse driver, as the game expects it.
#pragma once
#include <cstdint>

extern int16_t mouse_present;  // non-zero when a mouse answered mouse_reset
extern int16_t mouse_x;        // position of the last mouse_state call, screen pixels
extern int16_t mouse_y;

int16_t mouse_reset();
void mouse_set_x_range(int16_t min_x, int16_t max_x);
void mouse_set_y_range(int16_t min_y, int16_t max_y);
void mouse_show();
void mouse_hide();
uint16_t mouse_pointer_level();             // for tests
bool mouse_pointer_visible();               // what the host shows
int16_t mouse_state();                      // button bits, bit 0 = left; refreshes mouse_x, mouse_y
int16_t mouse_press_count(int16_t button);  // presses since the previous call
