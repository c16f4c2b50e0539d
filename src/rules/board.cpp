/*
 * Holds the one board and looks round the player for a Grindle.
 */
#include "rules/board.h"

#include "rules/state.h"

Board board;

bool board_grindle_beside_player() {
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      const int x = game.player_x + dx;
      const int y = game.player_y + dy;
      // Bounds come first: (3, 25) would index square (4, 0).
      if (board_contains(x, y) && board_cell_at(x, y) == Cell::Grindle) return true;
    }
  }
  return false;
}
