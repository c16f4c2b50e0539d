// Squares, the dotted grid and the status numbers.
#pragma once
#include <cstdint>

void draw_cell(int16_t x, int16_t y, int16_t code, int16_t absolute);
void redraw_board();
void show_status(int16_t field);  // 0 Level, 1 Score, 2 Sonic

// Tests watch the order of drawn squares through this; nothing sets it in the game.
extern void (*draw_cell_observer)(int16_t x, int16_t y, int16_t code, int16_t absolute);
