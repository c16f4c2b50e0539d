/*
 * Draws single squares, the whole board and the three status numbers from the shared game state,
 * without changing that state. draw_cell puts a code on a square, as a picture when the icon sheet
 * is loaded and else as a coloured character. redraw_board lays the grid, then has draw_cell fill
 * the squares that are not empty, and adds the player last, who is kept as coordinates and not in
 * the grid.
 */
#include "engine/board_render.h"

#include <cstdio>

#include "engine/main_screen.h"
#include "engine/state.h"
#include "platform/gfx.h"
#include "platform/services.h"

void (*draw_cell_observer)(int16_t x, int16_t y, int16_t code, int16_t absolute) = nullptr;

namespace {

// Shared by the glyph and the digits of a status number.
char text_buffer[12];

struct IconPlace {
  int16_t sx, sy;
};
// By CellCode; the picture at (51, 17) is a spare.
constexpr IconPlace icon_places[9] = {
    {0, 0}, {34, 17}, {0, 0}, {0, 17}, {17, 17}, {51, 0}, {0, 0}, {34, 0}, {17, 0},
};

struct Glyph {
  char character;
  int16_t color;
};
// Indexed by the same codes as icon_places, so a new code needs an entry in both tables and a
// higher limit in draw_cell.
constexpr Glyph glyphs[9] = {
    {'e', 7}, {'#', 0}, {'G', 0}, {'@', 4}, {'Z', 14}, {'G', 0}, {'G', 0}, {'G', 0}, {'G', 0},
};

}  // namespace

void draw_cell(int16_t x, int16_t y, int16_t code, int16_t absolute) {
  // Called before the code is corrected, so an observer sees the values just as they were passed.
  if (draw_cell_observer) draw_cell_observer(x, y, code, absolute);
  // Codes above 8 are never passed; they draw as an empty square.
  if (code < 0 || code > 8) code = Empty;

  int16_t left, top;
  if (absolute == 0) {
    // Squares are 18 pixels apart and the extra pixel steps over the grid line: column 3 starts 55
    // pixels to the right of the frame's edge.
    left = static_cast<int16_t>(board_frame.x1 + 18 * x + 1);
    top = static_cast<int16_t>(board_frame.y1 + 18 * y + 1);
  } else {
    // With absolute set, x and y are already pixels, which allows drawing away from the board.
    left = x;
    top = y;
  }

  if (game.icons_loaded == 1) {
    // The pointer is hidden while the square changes under it, and shown again on the same
    // condition.
    if (mouse_present) mouse_hide();
    if (code == Empty) {
      gfx_rect(left, top, static_cast<int16_t>(left + 16), static_cast<int16_t>(top + 16), 2);
    } else {
      gfx_blit_image(&sheet_image, icon_places[code].sx, icon_places[code].sy, left, top,
                     static_cast<int16_t>(left + 16), static_cast<int16_t>(top + 16), 0);
    }
    if (mouse_present) mouse_show();
    return;
  }

  left = static_cast<int16_t>(left + 8);
  top = static_cast<int16_t>(top + 8);
  text_buffer[0] = glyphs[code].character;
  text_buffer[1] = '\0';
  gfx_set_color(glyphs[code].color);
  gfx_select_font(6, 0);
  gfx_move_to(left, top);
  if (mouse_present) mouse_hide();
  gfx_out_text(text_buffer);
  if (mouse_present) mouse_show();
  gfx_select_font(6, 1);
}

void redraw_board() {
  const int16_t right = static_cast<int16_t>(board_frame.x2 + 1);
  const int16_t bottom = static_cast<int16_t>(board_frame.y2 + 1);
  const int16_t x1 = board_frame.x1;
  const int16_t y1 = board_frame.y1;
  gfx_set_color(8);
  // 0x5555 has every other bit set and gives the dots; 0xFFFF below has them all set and brings
  // back solid lines for later drawing.
  gfx_set_line_style(0x5555, 1);
  if (mouse_present) mouse_hide();
  // x1 and y1 are equal, so one counter walks both directions.
  for (int16_t v = y1; v <= bottom; v = static_cast<int16_t>(v + 18)) {
    // v is the height of a horizontal line here and the column of a vertical one in the next call.
    gfx_line(x1, v, right, v);
    gfx_line(v, y1, v, bottom);
  }
  gfx_line(right, y1, right, bottom);
  gfx_set_line_style(0xFFFF, 1);

  for (int16_t x = 0; x < board_columns; ++x) {
    for (int16_t y = 0; y < board_rows; ++y) {
      const int16_t code = cell_at(x, y);
      // Empty squares are skipped, so old pictures on them would stay: the background has to be
      // clean before this runs.
      if (code != Empty) draw_cell(x, y, code, 0);
    }
  }

  // Each round ends with the Player picture, so the piece is left standing on the board after the
  // last one.
  for (int blink = 0; blink < 3; ++blink) {
    draw_cell(game.player_x, game.player_y, PlayerHit, 0);
    gfx_delay(100);
    draw_cell(game.player_x, game.player_y, Player, 0);
    gfx_delay(100);
  }
  if (mouse_present) mouse_show();
}

void show_status(int16_t field) {
  gfx_select_font(6, 0);
  gfx_set_color(14);
  gfx_set_back_color(0);
  int16_t x = 0;
  switch (field) {
    case 0:
      gfx_set_text_align(1, 2);
      x = static_cast<int16_t>(side_panel.x1 + 10);
      std::snprintf(text_buffer, sizeof text_buffer, "%d", game.level);
      break;
    case 1:
      gfx_set_text_align(4, 2);
      x = static_cast<int16_t>(side_panel.x2 - 10);
      std::snprintf(text_buffer, sizeof text_buffer, "%ld", static_cast<long>(game.score));
      break;
    default:
      gfx_set_text_align(2, 2);
      x = static_cast<int16_t>(side_panel.x1 + 50);
      // The leading space keeps the number two characters wide, so going from 10 to 9 writes " 9"
      // over both old digits.
      if (game.sonic_count <= 9) {
        std::snprintf(text_buffer, sizeof text_buffer, " %d", game.sonic_count);
      } else {
        std::snprintf(text_buffer, sizeof text_buffer, "%d", game.sonic_count);
      }
      break;
  }
  gfx_move_to(x, static_cast<int16_t>(side_panel.y1 + 38));
  gfx_out_text(text_buffer);
  // Alignment, font and background colour are shared drawing state, so they are set back for
  // whatever draws next.
  gfx_set_text_align(2, 2);
  gfx_select_font(6, 1);
  gfx_set_back_color(7);
}
