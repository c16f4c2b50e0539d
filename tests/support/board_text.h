// Boards written as text, for the tests of the rules and of the chase as the game plays it:
// '.' empty, '#' heap, 'G' Grindle, '@' the player (an empty square with the player on it).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rules/state.h"

// A window of the board as text, the top-left character on square (ox, oy). Clears the rest of
// the board, puts the player on both its squares, and counts the Grindles placed into
// grindles_left.
inline void place_board(int ox, int oy, const std::vector<std::string>& rows) {
  for (Cell& cell : board.cells) cell = Cell::Empty;
  game.grindles_left = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const int x = ox + static_cast<int>(c);
      const int y = oy + static_cast<int>(r);
      ASSERT_TRUE(board_contains(x, y)) << "square " << x << "," << y;
      switch (rows[r][c]) {
        case 'G':
          board_cell_at(x, y) = Cell::Grindle;
          ++game.grindles_left;
          break;
        case '#':
          board_cell_at(x, y) = Cell::Heap;
          break;
        case '@':
          game.player_x = game.prev_x = x;
          game.player_y = game.prev_y = y;
          break;
        default:
          break;
      }
    }
  }
}

// The same window read back, with the player drawn as '@'.
inline std::vector<std::string> board_window(int ox, int oy, int width, int height) {
  std::vector<std::string> rows;
  for (int y = oy; y < oy + height; ++y) {
    std::string row;
    for (int x = ox; x < ox + width; ++x) {
      const Cell cell = board_cell_at(x, y);
      if (x == game.player_x && y == game.player_y && cell == Cell::Empty) {
        row += '@';
      } else {
        row += cell == Cell::Empty     ? '.'
               : cell == Cell::Heap    ? '#'
               : cell == Cell::Grindle ? 'G'
                                       : '?';
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Heaps and Grindles outside that window.
inline int pieces_outside(int ox, int oy, int width, int height) {
  int count = 0;
  for (int x = 0; x < board_columns; ++x) {
    for (int y = 0; y < board_rows; ++y) {
      const bool inside = x >= ox && x < ox + width && y >= oy && y < oy + height;
      if (!inside && board_cell_at(x, y) != Cell::Empty) ++count;
    }
  }
  return count;
}

// The game's own generator, run ahead from its seed to know where a Teleport will land; the
// seed is left as it was, so the Teleport draws the same.
struct Lcg {
  uint32_t seed;
  uint16_t below(uint16_t n) {
    const uint32_t saved = game.seed;
    game.seed = seed;
    const int value = random_below(n);
    seed = game.seed;
    game.seed = saved;
    return static_cast<uint16_t>(value);
  }
};

// A square as the rules reported or the screen drew it.
struct DrawnSquare {
  int x, y;
  Picture code;
};

// As "10,8 E  10,9 D": E H G P Z for Empty, Heap, Grindle, Player, PlayerHit, and U D L R for a
// Grindle that just stepped up, down, left or right.
inline std::string squares_as_text(const std::vector<DrawnSquare>& squares) {
  static const char letters[] = "EHGPZUDLR";
  std::string text;
  for (const DrawnSquare& d : squares) {
    if (!text.empty()) text += "  ";
    text += std::to_string(d.x) + "," + std::to_string(d.y) + " ";
    const int code = static_cast<int>(d.code);
    text += (code >= 0 && code <= 8) ? letters[code] : '?';
  }
  return text;
}
