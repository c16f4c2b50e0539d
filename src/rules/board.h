// The board: its squares, what each one shows, and the one board of the game.
#pragma once
#include <cstdint>

enum class Cell : uint8_t { Empty = 0, Heap = 1, Grindle = 2 };

// What one board square shows; the values are the icon sheet's and the glyph table's order.
enum class Picture {
  Empty = 0,
  Heap = 1,
  Grindle = 2,
  Player = 3,
  PlayerHit = 4,
  GrindleUp = 5,  // a Grindle that just stepped up
  GrindleDown = 6,
  GrindleLeft = 7,
  GrindleRight = 8,
};
constexpr int picture_count = 9;

constexpr int board_columns = 26;
constexpr int board_rows = 25;
constexpr int board_squares = board_columns * board_rows;

// Column-major: square (x, y) is element 25 x + y.
struct Board {
  Cell cells[board_squares];
};

extern Board board;

inline Cell& board_cell_at(int x, int y) { return board.cells[x * board_rows + y]; }
inline bool board_contains(int x, int y) {
  return x >= 0 && x < board_columns && y >= 0 && y < board_rows;
}
// A Grindle on one of the eight squares around the player.
bool board_grindle_beside_player();
