// Games counted through their replays: a finished game that scored waits as an _unsaved replay
// until a copy of the program claims it under the table's lock and counts it, so that a lock
// held by someone else, a kill or a stalled disk never loses it and nothing counts it twice.
#pragma once
#include <string>

#include "halloffame/hof_file.h"
#include "replay/replay_format.h"

// At the start, once the table is read: this player's games that no copy has counted yet
// (earlier runs', or other copies' kept out by the lock) are counted into it.
void unsaved_games_take_up();
// The game just finished into its _unsaved replay, counted with any others waiting and saved:
// its entry as it went into the table, before the save merged other copies' games in; no
// entry (score 0) when it has no place, or when the table's lock kept it out for now.
HofEntry unsaved_games_count(const std::string& unsaved_replay, const ReplayResult& result);
// At the end: what still waits is tried once more, and a game this run claimed whose count
// never reached the file waits again, for the next start.
void unsaved_games_keep();
