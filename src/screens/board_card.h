// The board of the day as a card over the board: the top games, the player's own row marked.
#pragma once
#include <string>
#include <vector>

struct BoardCardRow {
  int rank = 0;
  std::string name;  // code page 437, as the ROM font shows it
  int level = 0;
  int score = 0;
  int turns = 0;
  bool own = false;  // the game just sent
};

struct BoardCard {
  std::string day;                 // 2027-01-04
  std::vector<BoardCardRow> rows;  // best first; an own row past the top ones comes last
  std::string note;                // a line under the table: the rank, or why none shows
};

constexpr int board_card_rows_shown = 10;

// Shown until a key or a click, as every card.
void screen_open_board_card(const BoardCard& card);
void screen_draw_board_card(const BoardCard& card);
