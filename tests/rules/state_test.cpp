// The random generator, the search for an empty square and the Grindles next to the player,
// with the rules alone.
#include "rules/state.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomGenerator, EdgeCasesOfTheGenerator) {
  game.seed = 1;  // as before start-up seeds it
  EXPECT_EQ(random_below(26), 16);
  EXPECT_EQ(game.seed, 0x41C67EA6u);

  const uint32_t before = game.seed;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(random_below(1), 0);
  EXPECT_NE(game.seed, before);  // still advances
}

TEST(RandomGenerator, EmptySquareSkipsEveryOccupiedOne) {
  // Every square taken but three: each search lands on one of them.
  for (int x = 0; x < board_columns; ++x)
    for (int y = 0; y < board_rows; ++y)
      board_cell_at(x, y) = (x + y) % 2 ? Cell::Grindle : Cell::Heap;
  board_cell_at(0, 0) = Cell::Empty;
  board_cell_at(25, 24) = Cell::Empty;
  board_cell_at(13, 7) = Cell::Empty;
  game.seed = 5;
  int found[3] = {};
  for (int i = 0; i < 300; ++i) {
    int x = -1, y = -1;
    random_empty_square(x, y);
    ASSERT_EQ(board_cell_at(x, y), Cell::Empty) << x << ", " << y;
    found[(x == 0) ? 0 : (x == 25) ? 1 : 2]++;
  }
  for (int n : found) EXPECT_GT(n, 0);  // the corners are reachable too
}

TEST(RandomGenerator, EmptySquareDrawsColumnThenRow) {
  board = {};
  game.seed = 1;
  int x = -1, y = -1;
  random_empty_square(x, y);
  game.seed = 1;
  const int column = random_below(26);
  const int row = random_below(25);
  EXPECT_EQ(x, column);
  EXPECT_EQ(y, row);
}

TEST(GrindleAdjacent, OnlyGrindlesAroundThePlayerCount) {
  struct Case {
    int px, py, gx, gy;
    Cell code;
    int adjacent;
  } cases[] = {
      {5, 5, 4, 4, Cell::Grindle, 1},
      {5, 5, 6, 6, Cell::Grindle, 1},
      {5, 5, 5, 4, Cell::Grindle, 1},
      {5, 5, 7, 5, Cell::Grindle, 0},
      {5, 5, 6, 5, Cell::Heap, 0},
      {5, 5, 5, 5, Cell::Grindle, 0},
      {0, 0, 1, 1, Cell::Grindle, 1},
      {25, 24, 24, 23, Cell::Grindle, 1},
      {25, 0, 24, 24, Cell::Grindle, 0},
      {5, 0, 4, 24, Cell::Grindle, 0},  // the square a row above would wrap to
  };
  for (const Case& c : cases) {
    board = {};
    game.player_x = c.px;
    game.player_y = c.py;
    board_cell_at(c.gx, c.gy) = c.code;
    EXPECT_EQ(board_grindle_beside_player() != 0, c.adjacent != 0)
        << "player " << c.px << "," << c.py << " piece " << c.gx << "," << c.gy;
  }
}

}  // namespace
