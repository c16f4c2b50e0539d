/*
 * Draws the day's ranking as a table on a card whose frame is already there.
 * screen_draw_board_card writes the subtitle and the headings, then walks the rows from the top
 * down and closes with the note. draw_heading and draw_row use the same column offsets from left,
 * so a column moved in one has to move in the other. draw_row sets no font and relies on the one
 * draw_heading selected.
 */
#include "screens/board_card.h"

#include <cstdio>

#include "kit/gfx.h"
#include "screens/card_parts.h"
#include "screens/main_screen.h"
#include "ui/vocabulary.h"

namespace {

constexpr int row_height = 22;        // ten rows, the dots and the own row fit above the note
constexpr int name_shown_chars = 22;  // leaves room for the turns beside the points

void draw_heading(int left, int y) {
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
  kit_set_colour(colour::red);
  kit_set_text_align(Align::start, Align::centre);
  kit_out_text_at(left, y, "Rank");
  kit_out_text_at(left + 55, y, "Name");
  kit_set_text_align(Align::past_end, Align::centre);
  kit_out_text_at(left + 280, y, "Level");
  kit_out_text_at(left + 360, y, "Points");
  kit_out_text_at(left + 430, y, "Turns");
}

void draw_row(int left, int y, const BoardCardRow& row) {
  char buffer[32];
  kit_set_colour(row.own ? colour::white : colour::shadow);
  kit_set_text_align(Align::start, Align::centre);
  std::snprintf(buffer, sizeof buffer, "%2d:", row.rank);
  kit_out_text_at(left, y, buffer);
  // A longer name is cut, not wrapped: 22 characters of 8 pixels end at 55 + 176 = 231 from left.
  // In code page 437 a byte is a character, so the cut cannot split one.
  kit_out_text_at(left + 55, y, row.name.substr(0, name_shown_chars).c_str());
  kit_set_text_align(Align::past_end, Align::centre);
  std::snprintf(buffer, sizeof buffer, "%d", row.level);
  kit_out_text_at(left + 280, y, buffer);
  std::snprintf(buffer, sizeof buffer, "%d", row.score);
  kit_out_text_at(left + 360, y, buffer);
  std::snprintf(buffer, sizeof buffer, "%d", row.turns);
  kit_out_text_at(left + 430, y, buffer);
}

}  // namespace

void screen_draw_board_card(const BoardCard& card) {
  const Rect& f = board_frame;
  const int left = f.x1 + 20;
  const int cx = (f.x1 + f.x2) >> 1;
  const int heading_y = f.y1 + 70;

  kit_select_font(TextFont::rom_8x14, Backing::see_through);
  kit_set_text_align(Align::centre, Align::centre);
  kit_set_colour(colour::white);
  const std::string subtitle = "The board of the day, " + card.day;
  kit_out_text_at(cx, f.y1 + 45, subtitle.c_str());
  screen_draw_groove(f.y1 + 58);
  draw_heading(left, heading_y);

  int y = heading_y;
  for (size_t i = 0; i < card.rows.size(); ++i) {
    const BoardCardRow& row = card.rows[i];
    const bool past_top = i >= static_cast<size_t>(board_card_rows_shown);
    // Past the first ten only the player's own row is drawn. The tenth row stands at 70 + 10 * 22
    // = 290, the dots then at 312 and the own row at 334, above the groove at 360.
    if (past_top && !row.own) continue;
    y += row_height;
    if (past_top) {  // the player's row, below the top ones
      kit_set_colour(colour::shadow);
      kit_set_text_align(Align::start, Align::centre);
      kit_out_text_at(left + 8, y, "...");
      y += row_height;
    }
    draw_row(left, y, row);
  }
  screen_draw_groove(f.y1 + 360);
  kit_select_font(TextFont::rom_8x14, Backing::see_through);
  kit_set_text_align(Align::centre, Align::centre);
  kit_set_colour(colour::shadow);
  kit_out_text_at(cx, f.y1 + 385, card.note.c_str());
  kit_set_text_align(Align::centre, Align::centre);
}
