/*
 * Holds the board and the game record that the engine shares, with a random generator whose whole
 * state is game.seed, so equal seeds give equal draws.
 */
#include "engine/state.h"

#include "platform/host.h"

Board board;
GameState game;

void seed_random(int16_t value) {
  if (value != 0) {
    game.seed = static_cast<uint32_t>(static_cast<int32_t>(value));
  } else {
    game.seed = static_cast<uint32_t>(host_calendar_seconds()) & 0xFFFFu;
  }
}

// Ticks run on the main thread between calls, so a draw is never interrupted.
uint16_t random_below(uint16_t n) {
  game.seed = game.seed * 1103515245u + 12345u;
  // The low bits of such a generator repeat after short periods, so the upper half is used; n must
  // not be 0.
  const uint16_t high = static_cast<uint16_t>(game.seed >> 16);
  return static_cast<uint16_t>(high % n);
}

int16_t grindle_adjacent() {
  int16_t seen = 0;
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      const int x = game.player_x + dx;
      const int y = game.player_y + dy;
      if (on_board(x, y)) seen |= cell_at(static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
  }
  // A Heap (1) and a Grindle (2) nearby give 3, and 3 & 2 leaves 2.
  return static_cast<int16_t>(seen & Grindle);
}

void random_empty_square(int16_t& x, int16_t& y) {
  // Needs at least one Empty square, or the loop never ends.
  do {
    x = static_cast<int16_t>(random_below(board_columns));
    y = static_cast<int16_t>(random_below(board_rows));
  } while (cell_at(x, y) != Empty);
}
