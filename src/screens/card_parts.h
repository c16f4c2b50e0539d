// What the card drawings share inside the screens room.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/gfx.h"

// One stretch of a line of several colours.
struct Piece {
  const char* text;
  int color;
};

// The board emptied for a card, with a Grindle in each corner when the icons are there.
void screen_clear_board_for_card();
// The card's raised edge, its title at the top and the groove below it.
void screen_draw_card_frame(const char* title);
// A sunken double row across the card at height y.
void screen_draw_groove(int y);
// The first piece at (x, y), each further one where the previous ended.
void screen_draw_pieces(int x, int y, const Piece* pieces, int count);
// A small picture given as rows of letters: each row left to right, one line per run of one
// letter; color_of gives the letter's colour, or a negative value for pixels left alone.
void screen_draw_runs(int x, int y, const char* const* rows, int row_count, int (*color_of)(char));
// A card's texts as drawn, read as lines of words top to bottom, for the host to show as text.
std::string screen_card_words(const std::vector<DrawnText>& drawn);
