// The player's actions; each handler returns 1 when the turn is used up.
#pragma once
#include <cstdint>

int16_t step_up_left();
int16_t step_up();
int16_t step_up_right();
int16_t step_left();
int16_t stay();
int16_t step_right();
int16_t step_down_left();
int16_t step_down();
int16_t step_down_right();

// (tx, ty) is the heap next to the player, (bx, by) the square beyond it.
void push_heap(int16_t tx, int16_t ty, int16_t bx, int16_t by);
void sonic_blast();
int16_t cmd_last_stand();
int16_t cmd_one_to_one();
int16_t cmd_sonic();
int16_t cmd_teleport();
