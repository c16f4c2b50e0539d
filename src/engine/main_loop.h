// Start-up, the game, level and turn loops, shut-down.
#pragma once
#include <cstdint>

extern const uint8_t program_palette[16][3];

int16_t startup();  // 0, or the exit status 1 when the display or the speaker fails
void start_game();
void shutdown();
int skrandel_main();  // the whole program; returns the exit status
