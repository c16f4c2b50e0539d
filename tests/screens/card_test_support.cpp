/*
 * Sets up a headless display for card tests and compares what a card draws with expected pixels.
 * prepare_screen comes first, since it resets the host, opens the display and puts the kit in the
 * state the checks count on. show_card or capture then yields a Screen, a copy that later drawing
 * can't change. text_shown can therefore draw its reference text on the live display through
 * text_mask while it checks that copy.
 */
#include "card_test_support.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/main_loop.h"
#include "halloffame/hof_file.h"
#include "hosts/headless/host_headless.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/vga.h"
#include "rules/state.h"
#include "screens/board_render.h"
#include "screens/cards.h"
#include "screens/main_screen.h"

namespace {

// One colour per picture of the sheet, by (sx / 17) + 4 * (sy / 17); none of them is a
// colour that the cards or the board draw with.
constexpr uint8_t picture_colors[8] = {10, 11, 12, 13, 1, 2, 6, 5};

}  // namespace

int font_height(TextFont font) {
  return font == TextFont::rom_8x14 ? 14 : font == TextFont::rom_8x8 ? 8 : 16;
}

// Draws the text in colour 15 on a colour 0 box in the top-left corner, then reads it back. The
// text colour is put back as found, but fill, alignment and font end at fixed defaults whatever
// they were before.
std::vector<bool> text_mask(TextFont font, const char* text) {
  const int w = 8 * static_cast<int>(std::strlen(text));
  const int h = font_height(font);
  const Screen saved = capture();
  const int color = kit_colour();
  kit_set_fill(solid_fill, 0, Backing::opaque);
  kit_rect(0, 0, w - 1, h - 1, RectStyle::filled);
  kit_select_font(font, Backing::see_through);
  kit_set_text_align(Align::start, Align::start);
  kit_set_colour(15);
  kit_move_to(0, 0);
  kit_out_text(text);
  std::vector<bool> mask(static_cast<size_t>(w * h));
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      // The pixel must be read before the one-point line below restores it from the saved copy.
      mask[j * w + i] = kit_pixel(i, j) == 15;
      kit_set_colour(saved.at(i, j));
      kit_line(i, j, i, j);
    }
  }
  kit_set_colour(color);
  kit_set_fill(solid_fill, 3, Backing::opaque);
  kit_set_text_align(Align::centre, Align::centre);
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
  return mask;
}

Screen capture() {
  const uint8_t* f = kit_framebuffer();
  return Screen{std::vector<uint8_t>(f, f + 640 * 480)};
}

// The sheet is four pictures across and two down, so sx 18, sy 17 gives 1 + 4 * 1 = 5, colour 2.
// sx must stay within 0 to 67 and sy within 0 to 33.
uint8_t icon_color(int sx, int sy) { return picture_colors[(sx / 17) + 4 * (sy / 17)]; }

// Returns void because ASSERT_TRUE needs it; a failure there leaves only this function, and the
// calling test goes on.
void prepare_screen(bool icons) {
  headless_reset();
  ASSERT_TRUE(kit_open_display());
  kit_set_mode(DisplayMode::graphics);
  kit_identity_attributes();
  kit_set_dac_block(program_palette, 0, 16);
  mouse_reset();
  if (mouse_present != 0) {
    mouse_set_x_range(0, 639);
    mouse_set_y_range(0, 479);
  }
  rules_report_set(&screen_report());  // as start-up does: the rules' changes reach the screen
  screen_draw_main();
  game.icons_loaded = 0;
  if (icons) {
    sheet_image.x1 = 0;
    sheet_image.y1 = 0;
    // Corners are inclusive: 0 to 67 is 68 pixels, four pictures of 17, and 0 to 33 is two rows of
    // them.
    sheet_image.x2 = 67;
    sheet_image.y2 = 33;
    sheet_image.pixels.assign(68 * 34, 0);
    for (int y = 0; y < 34; ++y) {
      for (int x = 0; x < 68; ++x) {
        const bool corner = x % 17 == 0 && y % 17 == 0;
        sheet_image.pixels[y * 68 + x] = corner ? 0 : icon_color(x, y);
      }
    }
    game.icons_loaded = 1;
  }
  kit_set_text_align(Align::centre, Align::centre);
  kit_set_back_colour(7);
  kit_set_fill(solid_fill, 3, Backing::opaque);
  hof_set_defaults(0);
}

::testing::AssertionResult text_shown(const Screen& s, int x, int y, TextFont font,
                                      const char* text, int color, int background) {
  const int w = 8 * static_cast<int>(std::strlen(text));
  const int h = font_height(font);
  const std::vector<bool> mask = text_mask(font, text);
  int glyph_pixels = 0;
  std::string wrong;
  int wrong_count = 0;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const bool on = mask[j * w + i];
      glyph_pixels += on ? 1 : 0;
      const int want = on ? color : background;
      // A negative background leaves the pixels around the glyphs unchecked.
      if (want < 0) continue;
      const int got = s.at(x + i, y + j);
      if (got != want) {
        // Every wrong pixel counts, but only the first five are spelled out.
        if (++wrong_count <= 5) {
          wrong += " (" + std::to_string(x + i) + ", " + std::to_string(y + j) + ") is " +
                   std::to_string(got) + " not " + std::to_string(want) + ";";
        }
      }
    }
  }
  // A mask without ink would match bare background, so blank text fails outright.
  if (glyph_pixels == 0) return ::testing::AssertionFailure() << "\"" << text << "\" is blank";
  if (wrong_count != 0) {
    return ::testing::AssertionFailure() << "\"" << text << "\" at (" << x << ", " << y
                                         << "): " << wrong_count << " pixels wrong:" << wrong;
  }
  return ::testing::AssertionSuccess();
}

void fill_board_area() {
  kit_set_fill(solid_fill, 3, Backing::opaque);
  kit_rect(board_frame.x1, board_frame.y1, board_frame.x2 + 1, board_frame.y2 + 1,
           RectStyle::filled);
}

Screen show_card(int card, int place) {
  Screen shown;
  // The capture is scripted ahead of the key, so it sees the card still open. Both must be queued
  // before screen_open_card, which returns once the key has closed the card.
  headless_call(50, [&shown, card] {
    shown = capture();
    // For looking at a card: SKRANDEL_CARD_PNG=/tmp/card saves /tmp/card<number>.png.
    if (const char* path = std::getenv("SKRANDEL_CARD_PNG")) {
      headless_save_png((std::string(path) + std::to_string(card) + ".png").c_str());
    }
  });
  headless_key(50, 'x');
  screen_open_card(static_cast<Card>(card), place);
  return shown;
}

bool picture_at(const Screen& s, int x, int y, int sx, int sy) {
  for (int j = 0; j < 17; ++j) {
    for (int i = 0; i < 17; ++i) {
      // The odd corner pixel exposes a copy that is shifted, which a single flat colour could
      // miss.
      const uint8_t want = (i == 0 && j == 0) ? 0 : icon_color(sx, sy);
      if (s.at(x + i, y + j) != want) return false;
    }
  }
  return true;
}

bool plain(const Screen& s, int x1, int y1, int x2, int y2, int color) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (s.at(x, y) != color) return false;
    }
  }
  return true;
}
