// The replay of the game being played: what the player did, fed to the replay file.
#pragma once
#include <string>

#include "game/options.h"
#include "replay/replay_format.h"
#include "replay/replay_store.h"

// Set up at start-up from the options: a chosen seed keeps the draws for show apart.
void recording_configure(const GameOptions& options);
bool recording_is_on();
void recording_start_game();
// Goes on recording into a game taken from its file, played up to its last command
// (turns: the Grindles' turns it holds).
void recording_continue(TakenReplay& taken, int turns);
// A command that changed the game, in the mode it was given in.
void recording_command(TurnCommand command, bool repeat);
void recording_turn_done();
// The game waits for its next command: the file holds everything up to here.
void recording_checkpoint();
// The game is over, given up or left (a left game with turns stays unfinished, to continue).
void recording_end_game();
// What the game that ended last records.
ReplayResult recording_result();
// The replay of the game that ended last; empty when it was not recorded. A game that scored
// is finished under its _unsaved name, to be counted through it.
std::string recording_finished_path();
// The replay of the board-of-the-day game that ended last, played to its end; empty for any
// other game. A game that scored may have been renamed since, once counted (its _unsaved
// name without _unsaved).
std::string recording_finished_daily_game();
// The replays folder kept to its size, once the game's end is saved.
void recording_tidy();
