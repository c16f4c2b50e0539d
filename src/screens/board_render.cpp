/*
 * Draws the board and the status numbers from the global game and the board's cells, and turns the
 * rules' reports into drawing, tunes and pauses. ScreenReport hands reports on to the drawing
 * functions, which read the state at that moment, so the state has to be updated before it is
 * reported. The functions also share the drawing settings: screen_draw_cell erases with the
 * current fill and centres letters by the current alignment, so code that changes these has to put
 * them back.
 */
#include "screens/board_render.h"

#include <cstdio>

#include "input/keyboard.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "rules/state.h"
#include "screens/main_screen.h"
#include "sound/speaker.h"
#include "ui/pointer.h"
#include "ui/tunes.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"

void (*draw_cell_observer)(int x, int y, Picture picture, bool absolute) = nullptr;

namespace {

// Shared by the glyph and the digits of a status number.
char text_buffer[12];

struct IconPlace {
  int sx, sy;
};
// By Picture; the picture at (51, 17) is a spare.
constexpr IconPlace icon_places[picture_count] = {
    {0, 0}, {34, 17}, {0, 0}, {0, 17}, {17, 17}, {51, 0}, {0, 0}, {34, 0}, {17, 0},
};

// Without the icon sheet, a square shows a letter.
struct Glyph {
  char character;
  int color;
};
// Indexed by Picture like icon_places, so both tables must follow the enum's order. Empty's 'e'
// has the panel colour, which screen_show_status leaves as the back colour, so the opaque letter
// becomes a plain block over the old one.
constexpr Glyph glyphs[picture_count] = {
    {'e', colour::panel}, {'#', colour::black},  {'G', colour::black},
    {'@', colour::red},   {'Z', colour::yellow}, {'G', colour::black},
    {'G', colour::black}, {'G', colour::black},  {'G', colour::black},
};

constexpr int blinks = 3;
constexpr int blink_ms = 100;
constexpr int blast_ms = 50;
constexpr int status_text_dy = 38;  // below the panel's top

// Three rounds of hit and normal picture take 3 * 2 * 100 = 600 ms and end on the normal one.
void blink_player() {
  for (int blink = 0; blink < blinks; ++blink) {
    screen_draw_cell(game.player_x, game.player_y, Picture::PlayerHit, false);
    kit_delay(blink_ms);
    screen_draw_cell(game.player_x, game.player_y, Picture::Player, false);
    kit_delay(blink_ms);
  }
}

// A quit request ends the wait too, or closing the window would leave the game waiting for a key.
void wait_key_or_click() {
  while (!kbd_key_waiting() && !ui_left_button_down() && !kit_quit_requested()) {
  }
}

class ScreenReport final : public Report {
 public:
  void square(int x, int y, Picture picture) override { screen_draw_cell(x, y, picture, false); }
  void status(StatusField field) override { screen_show_status(field); }
  void points_scored() override {
    screen_show_status(StatusField::Score);
    ui_tune_cue(Tune::Crash);
  }
  void aid_released(Aid aid) override {
    ui_group_draw_button(aid_group, static_cast<int>(aid), Press::Up);
  }
  void sonic_latched(bool empty_handed) override {
    ui_group_set_latch(aid_group, static_cast<int>(Aid::Sonic), empty_handed);
  }
  void blast_shown() override { kit_delay(blast_ms); }
  // screen_draw_cell sets no fill of its own when it erases a square, so the board's colour has to
  // be current before squares are cleared.
  void level_clearing() override { kit_set_fill(solid_fill, colour::board, Backing::opaque); }
  void level_ready() override { screen_redraw_board(); }
  // Input is drained on both sides of the wait: before it, so an old key cannot end it at once,
  // and after it, so the key or click that did is not taken as a command.
  void player_caught(bool in_last_stand) override {
    if (in_last_stand) aid_released(Aid::LastStand);
    ui_wait_button_released();  // a held button must not answer the wait below
    ui_discard_keys();
    ui_tune_cue(Tune::Caught);
    wait_key_or_click();
    sound_stop();
    ui_wait_button_released();
    ui_discard_keys();
  }
};

ScreenReport the_screen_report;

}  // namespace

Report& screen_report() { return the_screen_report; }

void screen_draw_cell(int x, int y, Picture picture, bool absolute) {
  if (draw_cell_observer) draw_cell_observer(x, y, picture, absolute);
  int code = static_cast<int>(picture);
  // Out-of-range pictures are never passed; they would draw as an empty square.
  if (code < 0 || code >= picture_count) code = static_cast<int>(Picture::Empty);

  // A square's picture starts one pixel past its grid line: square 2 spans 18 * 2 + 1 = 37 to 37 +
  // 16 = 53 from the frame's edge, and the next line is at 54.
  int left = x, top = y;
  if (!absolute) {
    left = board_frame.x1 + cell_size * x + 1;
    top = board_frame.y1 + cell_size * y + 1;
  }
  const int right = left + picture_size - 1;
  const int bottom = top + picture_size - 1;

  if (game.icons_loaded) {
    const PointerHidden hidden;
    if (code == static_cast<int>(Picture::Empty)) {
      kit_rect(left, top, right, bottom, RectStyle::filled);
    } else {
      kit_blit_image(sheet_image, icon_places[code].sx, icon_places[code].sy, left, top, right,
                     bottom);
    }
    return;
  }

  // The glyph is centred in the cell.
  text_buffer[0] = glyphs[code].character;
  text_buffer[1] = '\0';
  kit_set_colour(glyphs[code].color);
  kit_select_font(TextFont::rom_8x16, Backing::opaque);
  kit_move_to(left + 8, top + 8);
  {
    const PointerHidden hidden;
    kit_out_text(text_buffer);
  }
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
}

void screen_redraw_board() {
  const int right = board_frame.x2 + 1;
  const int bottom = board_frame.y2 + 1;
  const int x1 = board_frame.x1;
  const int y1 = board_frame.y1;
  kit_set_colour(colour::shadow);
  kit_set_line_style(dotted_line, LineWidth::thin);
  {
    const PointerHidden hidden;
    // x1 and y1 are equal, so one counter walks both directions.
    for (int v = y1; v <= bottom; v += cell_size) {
      kit_line(x1, v, right, v);
      kit_line(v, y1, v, bottom);
    }
    kit_line(right, y1, right, bottom);
    kit_set_line_style(solid_line, LineWidth::thin);

    for (int x = 0; x < board_columns; ++x) {
      for (int y = 0; y < board_rows; ++y) {
        // Cells are cast to pictures, so the two enums must agree in each value drawn here. Empty
        // squares are skipped, not erased, so the board has to be cleared beforehand.
        const Cell cell = board_cell_at(x, y);
        if (cell != Cell::Empty) screen_draw_cell(x, y, static_cast<Picture>(cell), false);
      }
    }
    // Shows where the player stands, and adds its 600 ms to each redraw, the one after a closed
    // card included.
    blink_player();
  }
}

void screen_show_status(StatusField field) {
  kit_select_font(TextFont::rom_8x16, Backing::opaque);
  kit_set_colour(colour::yellow);
  kit_set_back_colour(colour::black);
  int x = 0;
  switch (field) {
    case StatusField::Level:
      kit_set_text_align(Align::start, Align::centre);
      x = side_panel.x1 + 10;
      std::snprintf(text_buffer, sizeof text_buffer, "%d", game.level);
      break;
    case StatusField::Score:
      kit_set_text_align(Align::past_end, Align::centre);
      x = side_panel.x2 - 10;
      // The longest score, -2147483648, is 11 characters and fills text_buffer together with its
      // terminator.
      std::snprintf(text_buffer, sizeof text_buffer, "%d", game.score);
      break;
    case StatusField::Sonic:
      kit_set_text_align(Align::centre, Align::centre);
      x = side_panel.x1 + 50;
      // One digit keeps a space before it, so the count stays centred under its caption.
      std::snprintf(text_buffer, sizeof text_buffer, game.sonic_count <= 9 ? " %d" : "%d",
                    game.sonic_count);
      break;
  }
  kit_move_to(x, side_panel.y1 + status_text_dy);
  kit_out_text(text_buffer);
  // The squares' letters rely on centre alignment and the panel back colour, so both are restored
  // after each number.
  kit_set_text_align(Align::centre, Align::centre);
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
  kit_set_back_colour(colour::panel);
}
