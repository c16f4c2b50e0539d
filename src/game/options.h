// What the command line asks of a run of the game.
#pragma once
#include <string>

constexpr int min_chosen_seed = 1;
constexpr int max_chosen_seed = 65535;

struct GameOptions {
  int seed = 0;         // a chosen seed (min_chosen_seed .. max_chosen_seed), 0 for none
  bool daily = false;   // the seed of today's date (UTC)
  bool record = false;  // every game kept in the replays folder (the program's own runs)
  std::string replay;   // a recording to play back in the window instead of a game
};

// The same seed for everyone on one UTC day.
int daily_seed(long long calendar_seconds);
