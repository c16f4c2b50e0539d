#include "screens/board_render.h"

#include <cstdio>

#include "input/keyboard.h"
#include "kit/poll.h"
#include "rules/state.h"
#include "screens/main_screen.h"
#include "sound/speaker.h"
#include "ui/draw.h"
#include "ui/pointer.h"
#include "ui/tunes.h"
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
  int16_t color;
};
constexpr Glyph glyphs[picture_count] = {
    {'e', colour::panel}, {'#', colour::black},  {'G', colour::black},
    {'@', colour::red},   {'Z', colour::yellow}, {'G', colour::black},
    {'G', colour::black}, {'G', colour::black},  {'G', colour::black},
};

constexpr int blinks = 3;
constexpr int32_t blink_ms = 100;
constexpr int32_t blast_ms = 50;
constexpr int status_text_dy = 38;  // below the panel's top

void blink_player() {
  for (int blink = 0; blink < blinks; ++blink) {
    draw_cell(game.player_x, game.player_y, Picture::PlayerHit, false);
    gfx_delay(blink_ms);
    draw_cell(game.player_x, game.player_y, Picture::Player, false);
    gfx_delay(blink_ms);
  }
}

void wait_key_or_click() {
  while (!kbd_key_waiting() && !left_button_down() && !kit_quit_requested()) {
  }
}

class ScreenReport final : public Report {
 public:
  void square(int x, int y, Picture picture) override { draw_cell(x, y, picture, false); }
  void status(StatusField field) override { show_status(field); }
  void points_scored() override {
    show_status(StatusField::Score);
    tune_cue(Tune::Crash);
  }
  void aid_released(Aid aid) override {
    group_draw_button(aid_group, static_cast<int>(aid), Press::Up);
  }
  void sonic_latched(bool empty_handed) override {
    group_set_latch(aid_group, static_cast<int>(Aid::Sonic), empty_handed);
  }
  void blast_shown() override { gfx_delay(blast_ms); }
  void level_clearing() override { gfx_set_fill(fill::solid, colour::board, fill::opaque); }
  void level_ready() override { redraw_board(); }
  bool player_caught(bool in_last_stand) override {
    if (in_last_stand) aid_released(Aid::LastStand);
    wait_button_released();  // a held button must not answer the wait below
    discard_keys();
    tune_cue(Tune::Caught);
    wait_key_or_click();
    if (snd_remaining(1) != 0) snd_stop(1);
    wait_button_released();
    discard_keys();
    return kit_quit_requested();
  }
};

ScreenReport the_screen_report;

}  // namespace

Report& screen_report() { return the_screen_report; }

void draw_cell(int x, int y, Picture picture, bool absolute) {
  if (draw_cell_observer) draw_cell_observer(x, y, picture, absolute);
  int code = static_cast<int>(picture);
  // Out-of-range pictures are never passed; they would draw as an empty square.
  if (code < 0 || code >= picture_count) code = static_cast<int>(Picture::Empty);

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
      fill_box(left, top, right, bottom);
    } else {
      blit_image(sheet_image, icon_places[code].sx, icon_places[code].sy, left, top, right, bottom);
    }
    return;
  }

  // The glyph is centred in the cell.
  text_buffer[0] = glyphs[code].character;
  text_buffer[1] = '\0';
  gfx_set_color(glyphs[code].color);
  gfx_select_font(font::rom_8x16, font::opaque);
  move_to(left + 8, top + 8);
  {
    const PointerHidden hidden;
    gfx_out_text(text_buffer);
  }
  gfx_select_font(font::rom_8x16, font::see_through);
}

void redraw_board() {
  const int right = board_frame.x2 + 1;
  const int bottom = board_frame.y2 + 1;
  const int x1 = board_frame.x1;
  const int y1 = board_frame.y1;
  gfx_set_color(colour::shadow);
  gfx_set_line_style(dotted_line, 1);
  {
    const PointerHidden hidden;
    // x1 and y1 are equal, so one counter walks both directions.
    for (int v = y1; v <= bottom; v += cell_size) {
      draw_line(x1, v, right, v);
      draw_line(v, y1, v, bottom);
    }
    draw_line(right, y1, right, bottom);
    gfx_set_line_style(solid_line, 1);

    for (int x = 0; x < board_columns; ++x) {
      for (int y = 0; y < board_rows; ++y) {
        const Cell cell = cell_at(x, y);
        if (cell != Cell::Empty) draw_cell(x, y, static_cast<Picture>(cell), false);
      }
    }
    blink_player();
  }
}

void show_status(StatusField field) {
  gfx_select_font(font::rom_8x16, font::opaque);
  gfx_set_color(colour::yellow);
  gfx_set_back_color(colour::black);
  int x = 0;
  switch (field) {
    case StatusField::Level:
      gfx_set_text_align(align::start, align::centre);
      x = side_panel.x1 + 10;
      std::snprintf(text_buffer, sizeof text_buffer, "%d", game.level);
      break;
    case StatusField::Score:
      gfx_set_text_align(align::past_end, align::centre);
      x = side_panel.x2 - 10;
      std::snprintf(text_buffer, sizeof text_buffer, "%d", game.score);
      break;
    case StatusField::Sonic:
      gfx_set_text_align(align::centre, align::centre);
      x = side_panel.x1 + 50;
      // One digit keeps a space before it, so the count stays centred under its caption.
      std::snprintf(text_buffer, sizeof text_buffer, game.sonic_count <= 9 ? " %d" : "%d",
                    game.sonic_count);
      break;
  }
  move_to(x, side_panel.y1 + status_text_dy);
  gfx_out_text(text_buffer);
  gfx_set_text_align(align::centre, align::centre);
  gfx_select_font(font::rom_8x16, font::see_through);
  gfx_set_back_color(colour::panel);
}
