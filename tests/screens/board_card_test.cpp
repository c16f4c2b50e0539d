// The board of the day's card: the rows in their places, the player's own in white, and an
// own row below the top ones after the dots.
#include "screens/board_card.h"

#include <gtest/gtest.h>

#include <string>

#include "card_test_support.h"
#include "kit/gfx.h"
#include "ui/vocabulary.h"

namespace {

constexpr int left = 34;       // the card's text column
constexpr int first_row = 84;  // the heading's centre line; a row every 22 pixels below it
constexpr int row_step = 22;
constexpr int half_row = 8;  // 8x16 text centred on its line

int row_top(int n) { return first_row + row_step * n - half_row; }

BoardCard card_of(int rows, int own_rank) {
  BoardCard card;
  card.day = "2027-01-04";
  card.note = "Your game is number 12 of the day.";
  for (int rank = 1; rank <= rows; ++rank) {
    card.rows.push_back(
        {rank, "Player" + std::to_string(rank), 2, 1000 - rank, 50 + rank, rank == own_rank});
  }
  return card;
}

TEST(BoardCard, TheOwnRowIsWhiteAndTheOthersGrey) {
  prepare_screen(false);
  fill_board_area();
  screen_draw_board_card(card_of(3, 2));
  const Screen s = capture();
  EXPECT_TRUE(text_shown(s, left, row_top(0), TextFont::rom_8x16, "Rank", colour::red));
  EXPECT_TRUE(text_shown(s, left + 55, row_top(1), TextFont::rom_8x16, "Player1", colour::shadow));
  EXPECT_TRUE(text_shown(s, left + 55, row_top(2), TextFont::rom_8x16, "Player2", colour::white));
  EXPECT_TRUE(text_shown(s, left, row_top(2), TextFont::rom_8x16, " 2:", colour::white));
  // Points end at the column's right edge: 998 is three cells before it.
  EXPECT_TRUE(text_shown(s, left + 360 - 24, row_top(2), TextFont::rom_8x16, "998", colour::white));
  EXPECT_TRUE(text_shown(s, left + 55, row_top(3), TextFont::rom_8x16, "Player3", colour::shadow));
  EXPECT_TRUE(plain(s, left, row_top(4), left + 430, row_top(4) + 15, 3));
}

TEST(BoardCard, AnOwnRowPastTheTopOnesComesAfterTheDotsAboveTheNote) {
  prepare_screen(false);
  fill_board_area();
  screen_draw_board_card(card_of(12, 12));
  const Screen s = capture();
  EXPECT_TRUE(
      text_shown(s, left + 55, row_top(10), TextFont::rom_8x16, "Player10", colour::shadow));
  EXPECT_TRUE(text_shown(s, left + 8, row_top(11), TextFont::rom_8x16, "...", colour::shadow));
  EXPECT_TRUE(text_shown(s, left + 55, row_top(12), TextFont::rom_8x16, "Player12", colour::white));
  EXPECT_TRUE(text_shown(s, left, row_top(12), TextFont::rom_8x16, "12:", colour::white));
  // The eleventh, neither the player's nor in the top ten, is not shown; the own row ends
  // above the groove over the note.
  EXPECT_FALSE(
      text_shown(s, left + 55, row_top(11), TextFont::rom_8x16, "Player11", colour::shadow));
  EXPECT_TRUE(plain(s, left + 55, row_top(11), left + 300, row_top(11) + 15, 3));
  EXPECT_LT(row_top(12) + 16, 374);
}

}  // namespace
