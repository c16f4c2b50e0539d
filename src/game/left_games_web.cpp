#include "game/left_games.h"

// The page's files last as long as the page, so a left game is finished as it is left.
bool left_games_wait_to_continue() { return false; }
