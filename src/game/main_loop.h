// Start-up, the game, level and turn loops, shut-down.
#pragma once
#include <cstdint>

#include "rules/turns.h"

extern const uint8_t program_palette[16][3];

// 0 asks for a seed from the calendar clock, as every start of the program does.
void game_seed_random(int value);
// A run plays games, or shows a recording (which leaves the hall of fame alone and records
// nothing).
enum class Run { Games, Playback };
// 0, or the exit status 1 when the display or the speaker fails
int game_startup(Run run = Run::Games);
void game_start();
void game_end();
// One level, its commands from the source.
void game_play_level(CommandSource& source);
// A game from its start, level after level, until it is left or lost (the player's commands by
// default).
void game_play(CommandSource& source);
void game_play();
// The same for a game set up in the middle of a level (a game continued), the player's
// commands from its next turn on.
void game_play_continued();
void game_shutdown();
