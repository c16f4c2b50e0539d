/*
 * Declares two screen calls; edit_line takes a writable buffer from its caller.
 */
#pragma once
#include <cstdint>

void hof_show(int16_t place);
void edit_line(int16_t x, int16_t y, char* text, int16_t char_width, int16_t max_len);
