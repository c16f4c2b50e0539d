// The replay of the game being played: what the player did, fed to the replay file.
#pragma once
#include "game/options.h"
#include "replay/replay_format.h"

// Set up at start-up from the options: a chosen seed keeps the draws for show apart.
void recording_configure(const GameOptions& options);
void recording_start_game();
// A command that changed the game, in the mode it was given in.
void recording_command(TurnCommand command, bool repeat);
void recording_turn_done();
// The game waits for its next command: the file holds everything up to here.
void recording_checkpoint();
void recording_end_game();
