// A board on which the next turn catches the player, for the tests and benches that need a game
// to end with a given score.
#pragma once
#include <cstdint>

#include "rules/state.h"

// A Grindle next to the player and points already scored.
inline void arrange_capture(int32_t score) {
  for (Cell& cell : board.cells) cell = Cell::Empty;
  game.player_x = game.prev_x = 10;
  game.player_y = game.prev_y = 10;
  board_cell_at(11, 10) = Cell::Grindle;
  game.grindles_left = 1;
  game.score = score;
}
