// The keyboard BIOS: a ring of key codes the host fills and the game reads.
#pragma once
#include <cstdint>

int kbd_shift_state();  // bit 0 right Shift, bit 1 left Shift
int kbd_key_waiting();  // the console's test for a waiting key
int kbd_read_key();     // read without echo; an extended key reads as 0, then its scan code
void kbd_text_entry(bool open);  // a line of text is read from here on (open) or no longer
// kbd_read_key waits (yielding) for a key. Under a quit request with no key left it returns 0
// at once, and the read after it 0 too: key code 0, which no key table acts on.
