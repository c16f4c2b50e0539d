// Opening a card over the board, and the frame that every card shares.
#include "cards/card_parts.h"
#include "cards/cards.h"
#include "engine/board_render.h"
#include "engine/main_screen.h"
#include "engine/state.h"
#include "halloffame/hof_screen.h"
#include "platform/gfx.h"
#include "platform/poll.h"
#include "platform/services.h"
#include "ui/widgets.h"

const char* const card_titles[3] = {
    "Skrandel 1.3 - The Game of Logic",
    "Grindles Smashers' Hall of Fame",
    "Game for you, Postcard for me",
};

namespace {

bool left_button_down() { return (mouse_state() & 1) != 0; }

// Waits for a key, or for the left button when there is a mouse. A quit request ends it.
void wait_for_key_or_click() {
  for (;;) {
    if (kbd_key_waiting() != 0) return;
    if (mouse_present != 0 && left_button_down()) return;
    if (kit_quit_requested()) return;
    kit_poll(true);
  }
}

// The click that closed the card must not reach the board or the panel afterwards.
void wait_for_release() {
  while (left_button_down() && !kit_quit_requested()) kit_poll(true);
}

}  // namespace

void draw_groove(int16_t y) {
  const Rect& f = board_frame;
  draw_bevel(Rect{f.x1, y, static_cast<int16_t>(f.x2 - 1), static_cast<int16_t>(y + 1)}, 1, 0);
}

void draw_pieces(int16_t x, int16_t y, const Piece* pieces, int count) {
  if (count <= 0) return;
  gfx_set_color(pieces[0].color);
  draw_text_at(x, y, pieces[0].text);
  for (int i = 1; i < count; ++i) {
    gfx_set_color(pieces[i].color);
    gfx_out_text(pieces[i].text);
  }
}

void draw_runs(int16_t x, int16_t y, const char* const* rows, int row_count,
               int16_t (*color_of)(char)) {
  for (int r = 0; r < row_count; ++r) {
    const char* row = rows[r];
    const int16_t v = static_cast<int16_t>(y + r);
    int start = 0;
    while (row[start] != '\0') {
      int end = start;
      while (row[end + 1] == row[start]) ++end;
      const int16_t color = color_of(row[start]);
      if (color >= 0) {
        gfx_set_color(color);
        gfx_line(static_cast<int16_t>(x + start), v, static_cast<int16_t>(x + end), v);
      }
      start = end + 1;
    }
  }
}

void open_card(int16_t card, int16_t place) {
  const Rect f = board_frame;
  if (mouse_present != 0) mouse_hide();
  group_draw_button(command_group, static_cast<int16_t>(2 * card), 1);
  gfx_rect(f.x1, f.y1, static_cast<int16_t>(f.x2 + 1), static_cast<int16_t>(f.y2 + 1), 2);
  if (game.icons_loaded != 0) {
    const int16_t left = static_cast<int16_t>(f.x1 + 5);
    const int16_t right = static_cast<int16_t>(f.x2 - 20);
    const int16_t top = static_cast<int16_t>(f.y1 + 5);
    const int16_t bottom = static_cast<int16_t>(f.y2 - 20);
    draw_cell(left, top, Grindle, 1);
    draw_cell(right, top, Grindle, 1);
    draw_cell(left, bottom, Grindle, 1);
    draw_cell(right, bottom, Grindle, 1);
  }
  draw_card(card, place);

  wait_for_key_or_click();
  if (mouse_present != 0) wait_for_release();
  while (kbd_key_waiting() != 0) kbd_read_key();

  gfx_rect(f.x1, f.y1, f.x2, f.y2, 2);
  // Only the card that closes a game leaves the board to the next level's set-up. A card
  // opened during a Shift-held repeat must bring the board back too, or the heaps that never
  // change again would stay hidden for the rest of the level.
  if (game.mode != GameOver) redraw_board();
  group_draw_button(command_group, static_cast<int16_t>(2 * card), 0);
  if (mouse_present != 0) mouse_show();
}

void draw_card(int16_t card, int16_t place) {
  const Rect& f = board_frame;
  const int16_t cx = static_cast<int16_t>((f.x1 + f.x2) >> 1);
  gfx_select_font(6, 1);
  gfx_set_text_align(2, 2);
  gfx_set_color(7);
  draw_text_at(static_cast<int16_t>(cx + 1), static_cast<int16_t>(f.y1 + 18), card_titles[card]);
  gfx_set_color(14);
  draw_text_at(cx, static_cast<int16_t>(f.y1 + 16), card_titles[card]);
  gfx_select_font(2, 1);
  draw_bevel(Rect{static_cast<int16_t>(f.x1 + 1), static_cast<int16_t>(f.y1 + 1), f.x2, f.y2}, 1,
             1);
  draw_groove(static_cast<int16_t>(f.y1 + 27));
  switch (card) {
    case 0:
      draw_about_card();
      break;
    case 1:
      hof_show(place);
      break;
    case 2:
      draw_freeware_card();
      break;
    default:
      break;
  }
}
