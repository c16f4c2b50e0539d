// Shared set-up and screen checks for the card tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/gfx.h"

// A copy of the screen's colour indices at one moment.
struct Screen {
  std::vector<uint8_t> pixels;
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * 640 + x]; }
};

Screen capture();

// The headless display in graphics mode, the program's palette, the mouse, the main screen
// and the play defaults of the kit; with icons, a made-up sheet (see icon_color) is loaded.
void prepare_screen(bool icons);

// Colour of every pixel of the made-up sheet's picture at (sx, sy), except its top-left
// pixel, which is colour 0 so that the corner of a copy can be told apart.
uint8_t icon_color(int sx, int sy);

// The pixels of a text in a font (8 per character across, the font's height down), row by
// row, as the kit draws it. The screen is put back afterwards; the kit is left with the play
// defaults (centred 8x16 transparent text, solid fill in colour 3).
std::vector<bool> text_mask(TextFont font, const char* text);
int font_height(TextFont font);

// Checks that the text, drawn in the given font with its left edge at x and its top row at y,
// shows in colour on the screen. With background >= 0, every other pixel of the text's cells
// must be that colour.
::testing::AssertionResult text_shown(const Screen& s, int x, int y, TextFont font,
                                      const char* text, int color, int background = -1);

// Fills the board area with the card background, as screen_open_card does before drawing a card.
void fill_board_area();

// Opens a card with a key scripted to close it; returns the screen as it was while shown.
Screen show_card(int card, int place);

// True when the 17 x 17 pixels at (x, y) are the made-up sheet's picture at (sx, sy).
bool picture_at(const Screen& s, int x, int y, int sx, int sy);
// True when the rectangle (both corners included) is one colour.
bool plain(const Screen& s, int x1, int y1, int x2, int y2, int color);
