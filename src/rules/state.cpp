#include "rules/state.h"

Board board;
GameState game;

// Ticks run on the main thread between calls, so a draw is never interrupted.
int random_below(int n) {
  game.seed = game.seed * 1103515245u + 12345u;
  const int high = static_cast<int>(game.seed >> 16);
  return high % n;
}

bool grindle_adjacent() {
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      const int x = game.player_x + dx;
      const int y = game.player_y + dy;
      if (on_board(x, y) && cell_at(x, y) == Cell::Grindle) return true;
    }
  }
  return false;
}

void random_empty_square(int& x, int& y) {
  do {
    x = random_below(board_columns);
    y = random_below(board_rows);
  } while (cell_at(x, y) != Cell::Empty);
}
