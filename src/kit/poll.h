// The kit's poll: every wait in the program goes through here.
#pragma once
#include <cstdint>

// Pumps the host, runs the ticks that are due, presents the frame when it changed.
// With idle set it may also sleep until the next event or tick (a caller spinning on input).
void kit_poll(bool idle);
// Waits until the host clock reaches the given time, running ticks on the way.
void kit_wait_until_ms(uint64_t deadline_ms);
uint64_t kit_now_ms();
// Set by a window close, SIGINT or SIGTERM (or a headless script that ran out):
// every wait returns and the game ends as with Esc.
bool kit_quit_requested();
void kit_request_quit();
// The mouse driver's word on whether the pointer shows; the poll presents it with the frame.
void kit_set_pointer_visible(bool visible);
