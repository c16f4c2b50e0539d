// Mouse driver, keyboard BIOS, VGA registers and the timer tick, as the game expects them.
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

int16_t kbd_shift_state();  // bit 0 right Shift, bit 1 left Shift
int16_t kbd_key_waiting();  // the console's test for a waiting key
int16_t kbd_read_key();     // read without echo; an extended key reads as 0, then its scan code
// kbd_read_key waits (yielding) for a key. Under a quit request with no key left it returns 0
// at once, and the read after it 0 too: key code 0, which no key table acts on.

void vga_identity_attributes();
void vga_set_dac_block(const uint8_t (*table)[3], int16_t first, int16_t count);

// The timer tick, about 18.2 Hz. A hook gets the vector it displaced from timer_get_vector
// before installing itself, and calls it at the end of every tick to chain.
using TickHandler = void (*)();
TickHandler timer_get_vector();
void timer_set_vector(TickHandler handler);
