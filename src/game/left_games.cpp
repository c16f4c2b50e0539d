#include "game/left_games.h"

// The replays folder outlives the program: the next start offers the game again.
bool left_games_wait_to_continue() { return true; }
