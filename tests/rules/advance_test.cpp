// The Grindles' turn with the rules alone.
#include "rules/advance.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "rules/state.h"
#include "rules_fixture.h"

namespace {

// A full board in every direction: every Grindle moves exactly once and towards the player.
TEST(Advance, EveryGrindleStepsOnceTowardsThePlayer) {
  start_rules();
  for (Cell& cell : board.cells) cell = Cell::Empty;
  game.player_x = game.prev_x = 12;
  game.player_y = game.prev_y = 11;
  // Every third square on the board, none next to the player: no two can meet.
  game.grindles_left = 0;
  for (int x = 0; x < board_columns; x += 3) {
    for (int y = 0; y < board_rows; y += 3) {
      if (std::abs(x - 12) <= 1 && std::abs(y - 11) <= 1) continue;
      board_cell_at(x, y) = Cell::Grindle;
      ++game.grindles_left;
    }
  }
  Board old = board;
  const int count = game.grindles_left;
  game.quiet = 1;
  EXPECT_EQ(advance_grindles(), 0);
  EXPECT_EQ(game.grindles_left, count);
  auto sign = [](int d) { return d > 0 ? 1 : d < 0 ? -1 : 0; };
  int moved = 0;
  for (int x = 0; x < board_columns; ++x) {
    for (int y = 0; y < board_rows; ++y) {
      if (old.cells[x * board_rows + y] != Cell::Grindle) continue;
      const int tx = x + sign(12 - x);
      const int ty = y + sign(11 - y);
      EXPECT_EQ(board_cell_at(tx, ty), Cell::Grindle) << "from " << x << "," << y;
      ++moved;
    }
  }
  EXPECT_EQ(moved, count);
}

}  // namespace
