// A game left unfinished, offered again over the board in the cards' style.
#include "screens/continue_card.h"

#include <cstdio>

#include "input/keyboard.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "screens/card_parts.h"
#include "screens/main_screen.h"
#include "system/host.h"
#include "ui/pointer.h"
#include "ui/vocabulary.h"

namespace {

constexpr const char* title = "A Game Left Unfinished";
constexpr int first_line_dy = 150;  // below the card's top edge
constexpr int line_dy = 20;

void draw_centred(int dy, int color, const char* text) {
  const Rect& f = board_frame;
  kit_set_colour(color);
  // The x is the middle of the board frame; how the text sits around it depends on the alignment
  // in force, which is not set here.
  kit_out_text_at((f.x1 + f.x2) >> 1, f.y1 + dy, text);
}

void draw_offer(const LeftGame& left) {
  char figures[96];
  std::snprintf(figures, sizeof figures, "on level %d with %d points, after %d turns.", left.level,
                left.score, left.turns);
  draw_centred(first_line_dy, colour::white, "Your last game was left");
  draw_centred(first_line_dy + line_dy, colour::white, figures);
  draw_centred(first_line_dy + 3 * line_dy, colour::yellow, "Y  continue it where you were");
  draw_centred(first_line_dy + 4 * line_dy, colour::yellow, "N  count it as given up");
}

// Undecided here means a key that is no answer, and wait_for_answer goes on to the next one.
LeftGameAnswer answer_of(int code) {
  switch (code) {
    case 'Y':
    case 'y':
      return LeftGameAnswer::Continue;
    case 'N':
    case 'n':
      return LeftGameAnswer::GiveUp;
    default:
      return LeftGameAnswer::Undecided;
  }
}

// A quit request is looked for before the keys in each round, and it is the one way Undecided gets
// out of this loop.
LeftGameAnswer wait_for_answer() {
  for (;;) {
    if (kit_quit_requested()) return LeftGameAnswer::Undecided;
    while (kbd_key_waiting() != 0) {
      const LeftGameAnswer answer = answer_of(ui_read_bios_key());
      if (answer != LeftGameAnswer::Undecided) return answer;
    }
    kit_poll(true);
  }
}

}  // namespace

LeftGameAnswer screen_ask_about_left_game(const LeftGame& left) {
  kit_set_fill(solid_fill, colour::board, Backing::opaque);
  screen_clear_board_for_card();
  // The title and the offer must be drawn between this call and kit_take_drawn_texts: the texts
  // kept in between become the words handed to host_card_text.
  kit_keep_drawn_texts();
  screen_draw_card_frame(title);
  draw_offer(left);
  host_card_text(screen_card_words(kit_take_drawn_texts()).c_str());
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
  // Keys pressed before the card was up must not answer it; after the answer the rest are dropped
  // again, so none reaches what comes next.
  ui_discard_keys();
  // Where the keyboard is one on the screen, the answer is typed.
  kbd_text_entry(true);
  const LeftGameAnswer answer = wait_for_answer();
  kbd_text_entry(false);
  ui_discard_keys();
  host_card_text(nullptr);
  const Rect& f = board_frame;
  kit_rect(f.x1, f.y1, f.x2, f.y2, RectStyle::filled);
  return answer;
}
