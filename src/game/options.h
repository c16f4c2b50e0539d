// What the command line asks of a run of the game.
#pragma once
#include <string>

#include "rules/daily.h"

struct GameOptions {
  int seed = 0;                // a chosen seed (min_chosen_seed .. max_chosen_seed), 0 for none
  bool daily = false;          // the seed of today's date (UTC)
  bool record = false;         // every game kept in the replays folder (the program's own runs)
  std::string replay;          // a recording to play back in the window instead of a game
  std::string server;          // the board's address: board-of-the-day games are sent there
  bool keep_settings = false;  // the player's settings and keys from the config folder
};
