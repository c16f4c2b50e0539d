// Opening a card over the board, and the frame that every card shares.
#include "input/keyboard.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "rules/state.h"
#include "screens/board_render.h"
#include "screens/card_parts.h"
#include "screens/cards.h"
#include "screens/hof_screen.h"
#include "screens/main_screen.h"
#include "ui/pointer.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"

const char* const card_titles[card_count] = {
    "Skrandel 1.3 - The Game of Logic",
    "Grindles Smashers' Hall of Fame",
    "Game for you, Postcard for me",
};

namespace {

// Waits for a key, or for the left button when there is a mouse. A quit request ends it.
void wait_for_key_or_click() {
  for (;;) {
    if (kbd_key_waiting() != 0) return;
    if (left_button_down()) return;
    if (kit_quit_requested()) return;
    kit_poll(true);
  }
}

// The click that closed the card must not reach the board or the panel afterwards.
void wait_for_release() {
  while ((mouse_state() & left_button) != 0 && !kit_quit_requested()) kit_poll(true);
}

int card_button(Card card) { return 2 * static_cast<int>(card); }

// The four Grindles in the corners of the board, as the icon sheet draws them.
void draw_corner_grindles(const Rect& f) {
  const int left = f.x1 + 5;
  const int right = f.x2 - 20;
  const int top = f.y1 + 5;
  const int bottom = f.y2 - 20;
  draw_cell(left, top, Picture::Grindle, true);
  draw_cell(right, top, Picture::Grindle, true);
  draw_cell(left, bottom, Picture::Grindle, true);
  draw_cell(right, bottom, Picture::Grindle, true);
}

}  // namespace

void draw_groove(int y) {
  const Rect& f = board_frame;
  draw_bevel(Rect{f.x1, y, f.x2 - 1, y + 1}, 1, Bevel::Sunken);
}

void draw_pieces(int x, int y, const Piece* pieces, int count) {
  if (count <= 0) return;
  kit_set_colour(pieces[0].color);
  kit_out_text_at(x, y, pieces[0].text);
  for (int i = 1; i < count; ++i) {
    kit_set_colour(pieces[i].color);
    kit_out_text(pieces[i].text);
  }
}

void draw_runs(int x, int y, const char* const* rows, int row_count, int (*color_of)(char)) {
  for (int r = 0; r < row_count; ++r) {
    const char* row = rows[r];
    const int v = y + r;
    int start = 0;
    while (row[start] != '\0') {
      int end = start;
      while (row[end + 1] == row[start]) ++end;
      const int color = color_of(row[start]);
      if (color >= 0) {
        kit_set_colour(color);
        kit_line(x + start, v, x + end, v);
      }
      start = end + 1;
    }
  }
}

void open_card(Card card, int place) {
  const Rect f = board_frame;
  if (mouse_present != 0) mouse_hide();
  group_draw_button(command_group, card_button(card), Press::Down);
  kit_rect(f.x1, f.y1, f.x2 + 1, f.y2 + 1, RectStyle::filled);
  if (game.icons_loaded) draw_corner_grindles(f);
  draw_card(card, place);

  wait_for_key_or_click();
  if (mouse_present != 0) wait_for_release();
  discard_keys();

  kit_rect(f.x1, f.y1, f.x2, f.y2, RectStyle::filled);
  // Only the card that closes a game leaves the board to the next level's set-up. A card
  // opened during a Shift-held repeat must bring the board back too, or the heaps that never
  // change again would stay hidden for the rest of the level.
  if (game.mode != Mode::GameOver) redraw_board();
  group_draw_button(command_group, card_button(card), Press::Up);
  if (mouse_present != 0) mouse_show();
}

void draw_card(Card card, int place) {
  const Rect& f = board_frame;
  const int cx = (f.x1 + f.x2) >> 1;
  const char* title = card_titles[static_cast<int>(card)];
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
  kit_set_text_align(Align::centre, Align::centre);
  kit_set_colour(colour::panel);
  kit_out_text_at(cx + 1, f.y1 + 18, title);
  kit_set_colour(colour::yellow);
  kit_out_text_at(cx, f.y1 + 16, title);
  kit_select_font(TextFont::rom_8x14, Backing::see_through);
  draw_bevel(Rect{f.x1 + 1, f.y1 + 1, f.x2, f.y2}, 1, Bevel::Raised);
  draw_groove(f.y1 + 27);
  switch (card) {
    case Card::About:
      draw_about_card();
      break;
    case Card::Best:
      hof_show(place);
      break;
    case Card::Freeware:
      draw_freeware_card();
      break;
  }
}
