// Start-up, the game, level and turn loops, shut-down.
#pragma once
#include <cstdint>

extern const uint8_t program_palette[16][3];

// 0 asks for a seed from the calendar clock, as every start of the program does.
void seed_random(int value);
int game_startup();  // 0, or the exit status 1 when the display or the speaker fails
void start_game();
void end_game();
void play_level();
// A game from its start, level after level, until it is left or lost.
void play_game();
void game_shutdown();
