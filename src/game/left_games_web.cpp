#include <emscripten.h>

#include "game/left_games.h"

// The page keeps a left game in the browser's storage, where it has storage and a way to tell
// which of its tabs still play.
// clang-format off
EM_JS(int, page_keeps_left_games, (), {
  return Module.skrandelKeepsLeftGames && Module.skrandelKeepsLeftGames() ? 1 : 0;
});
// clang-format on

bool left_games_wait_to_continue() { return page_keeps_left_games() != 0; }
