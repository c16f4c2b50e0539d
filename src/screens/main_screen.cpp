/*
 * Draws the whole main screen at start-up and holds the rectangles, the fill patterns and the
 * image that other screens share. The drawing goes from back to front: the patterned backdrop, the
 * status panel, the pad, then the board's frame, each painted over what lies below. The steps hand
 * the current fill on to one another, so their order matters. screen_draw_main ends by making
 * board_frame a pixel smaller to the right and below, so it is to be run once, before anything
 * that measures from the frame.
 */
#include "screens/main_screen.h"

#include <cstring>

#include "kit/pcx.h"
#include "rules/state.h"
#include "ui/vocabulary.h"

Rect board_frame = {14, 14, 482, 464};
const Rect side_panel = {506, 10, 625, 124};
// A working rectangle for the bevels, set anew before each use here; its value does not last
// beyond the next drawing step.
Rect scratch_rect = {0, 0, 0, 0};
Image sheet_image;

const uint8_t fill_patterns[fill_pattern_count][8] = {
    {0x54, 0x82, 0x28, 0x82, 0x28, 0x82, 0x54, 0x00},
    {0x29, 0x6C, 0xC6, 0x10, 0xC6, 0x6C, 0x29, 0x82},
    {0x29, 0x6C, 0xD6, 0x28, 0xD6, 0x6C, 0x29, 0x82},
    {0x6C, 0x82, 0xAA, 0x10, 0xAA, 0x82, 0x6C, 0x01},
    {0x55, 0xEF, 0x55, 0xBB, 0x55, 0xEF, 0x55, 0xFE},
    {0x1B, 0x03, 0x30, 0xB1, 0x8D, 0x0C, 0xC0, 0xD8},
    {0xA3, 0xC1, 0xE2, 0x77, 0x2E, 0x1C, 0x3A, 0x77},
    {0x7F, 0x41, 0x5D, 0x55, 0x75, 0x05, 0xFD, 0x40},
    {0x52, 0x89, 0x24, 0x51, 0x8A, 0x24, 0x91, 0x4A},
    {0xDF, 0x00, 0xF7, 0x00, 0xEF, 0x00, 0xFB, 0x00},
    {0xAA, 0x5F, 0xBF, 0xBF, 0xAA, 0xF5, 0xFB, 0xFB},
    {0x00, 0x7F, 0x41, 0x77, 0x00, 0xF7, 0x14, 0x77},
    {0x28, 0x44, 0x28, 0x11, 0x82, 0x44, 0x28, 0x11},
    {0x00, 0xFC, 0x7E, 0x3F, 0x00, 0xF3, 0xE7, 0xCF},
    {0x08, 0xEC, 0xCE, 0x80, 0x1C, 0x4C, 0xC4, 0xC1},
};

namespace {

const char* const credit_lines[2] = {"by the Skrandel", "developers 2026"};
// The fill slot that holds the backdrop's pattern, chosen anew for every main screen.
constexpr int backdrop_fill = 11;

// Engraved text: a dark copy at the point, the light face one pixel right and down.
void draw_engraved(int x, int y, const char* text) {
  kit_set_colour(colour::shadow);
  kit_out_text_at(x, y, text);
  kit_set_colour(colour::white);
  kit_out_text_at(x + 1, y + 1, text);
}

void fill_rect(const Rect& r) { kit_rect(r.x1, r.y1, r.x2, r.y2, RectStyle::filled); }

void use_fill(int slot, int colour) { kit_set_fill(slot, colour, Backing::opaque); }

// A shadow of the backdrop's pattern in dark grey, offset down and right of what it lies under.
void draw_shadow(int x1, int y1, int x2, int y2) {
  // Uses the pattern that draw_background put into the slot, so the backdrop has to be drawn
  // first. The solid panel fill is put back at the end, and the callers rely on it for the panel
  // they paint next.
  use_fill(backdrop_fill, colour::shadow);
  kit_rect(x1, y1, x2, y2, RectStyle::filled);
  use_fill(solid_fill, colour::panel);
}

void draw_background() {
  kit_set_back_colour(colour::black);
  uint8_t patterns[fill_pattern_count][8];
  std::memcpy(patterns, fill_patterns, sizeof patterns);
  // Picks a row from 0 to 14. The slot keeps the chosen pattern, so the shadows drawn later match
  // the backdrop.
  const int p = random_below_for_show(fill_pattern_count);
  kit_define_fill_pattern(backdrop_fill, patterns[p]);
  use_fill(backdrop_fill, colour::backdrop);
  kit_rect(0, 0, screen_width - 1, screen_height - 1, RectStyle::filled);
  use_fill(solid_fill, colour::panel);
  kit_set_text_align(Align::start, Align::centre);
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
}

void draw_status_panel() {
  const int px1 = side_panel.x1, py1 = side_panel.y1, px2 = side_panel.x2;
  // The panel becomes 502, 6 to 629, 334 and its shadow 512, 15 to 635, 339, so 6 pixels of shadow
  // show on the right and 5 below once the panel covers the rest.
  scratch_rect = {px1 - 4, py1 - 4, px2 + 4, 334};
  draw_shadow(scratch_rect.x1 + 10, scratch_rect.y1 + 9, scratch_rect.x2 + 6, scratch_rect.y2 + 5);
  // The fill stays 2 pixels inside the edge, the width of the bevel drawn around it.
  kit_rect(scratch_rect.x1 + 2, scratch_rect.y1 + 2, scratch_rect.x2 - 2, scratch_rect.y2 - 2,
           RectStyle::filled);
  ui_draw_bevel(scratch_rect, 2, Bevel::Raised);

  use_fill(solid_fill, colour::panel);
  kit_set_colour(colour::shadow);
  ui_group_draw(command_group, 506, 130);
  ui_group_draw(caption_group, 506, 205);
  ui_group_draw(aid_group, 506, 230);

  // The status bar.
  use_fill(solid_fill, colour::black);
  kit_rect(px1 + 3, py1 + 26, px2 - 3, py1 + 48, RectStyle::filled);
  scratch_rect = {px1 + 1, py1 + 24, px2 - 1, py1 + 50};
  ui_draw_bevel(scratch_rect, 2, Bevel::Sunken);

  // Each label's x is its left end, its middle or its right end, according to the alignment set
  // just before it.
  kit_set_text_align(Align::start, Align::centre);
  kit_select_font(TextFont::rom_8x8, Backing::see_through);
  draw_engraved(px1 + 2, py1 + 15, "Level");
  kit_set_text_align(Align::centre, Align::centre);
  draw_engraved(px1 + 50, py1 + 5, "Sonic");
  kit_set_text_align(Align::past_end, Align::centre);
  draw_engraved(px2, py1 + 15, "Score");

  // The title block.
  kit_set_text_align(Align::centre, Align::centre);
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
  const int tx = px1 + 59, ty = py1 + 62;
  draw_engraved(tx, ty, "Skrandel 1.3");
  scratch_rect = {px1 + 10, ty + 8, px2 - 10, ty + 9};
  ui_draw_bevel(scratch_rect, 1, Bevel::Raised);
  draw_engraved(tx, ty + 20, "Grindles for DOS");
  draw_engraved(tx, ty + 32, credit_lines[0]);
  draw_engraved(tx, ty + 44, credit_lines[1]);

  kit_set_text_align(Align::start, Align::centre);
  use_fill(solid_fill, colour::panel);
}

void draw_pad() {
  draw_shadow(512, 352, 635, 475);
  // The group is drawn before its bounds are read for the fill and the bevel around it.
  ui_group_draw_plain(pad_group, 506, 347);
  const Rect& pad = pad_group.bounds;
  scratch_rect = {pad.x1 - 4, pad.y1 - 4, pad.x2 + 4, pad.y2 + 4};
  kit_rect(scratch_rect.x1 + 2, scratch_rect.y1 + 2, scratch_rect.x2 - 2, scratch_rect.y2 - 2,
           RectStyle::filled);
  ui_draw_bevel(scratch_rect, 2, Bevel::Raised);

  // The pad's picture, revealed with an effect chosen at random; without it the pad stays a
  // plain grey field.
  if (kit_load_pcx("arrows.pcx", sheet_image) == PcxResult::loaded) {
    // sheet_image is only borrowed for the arrows and freed at once, since the same image later
    // serves as the icon sheet.
    kit_set_effect(static_cast<Effect>(random_below_for_show(effect_count)));
    kit_show_image_effect(sheet_image, 0, 0, 506, 347, 625, 466);
    kit_free_image(sheet_image);
  }
}

void draw_board_frame() {
  const Rect b = board_frame;
  draw_shadow(b.x1 + 3, b.y1 + 2, b.x2 + 13, b.y2 + 12);
  // From the outside in: a raised bevel 3 wide starts 8 pixels out, the grey fill starts at 5, and
  // the sunken bevel lies on that fill at 3. The board's own colour covers just the frame's
  // inside.
  kit_rect(b.x1 - 5, b.y1 - 5, b.x2 + 5, b.y2 + 5, RectStyle::filled);
  use_fill(solid_fill, colour::board);
  fill_rect(b);
  scratch_rect = {b.x1 - 8, b.y1 - 8, b.x2 + 8, b.y2 + 8};
  ui_draw_bevel(scratch_rect, 3, Bevel::Raised);
  scratch_rect = {b.x1 - 3, b.y1 - 3, b.x2 + 3, b.y2 + 3};
  ui_draw_bevel(scratch_rect, 1, Bevel::Sunken);
}

}  // namespace

void screen_draw_main() {
  draw_background();
  draw_status_panel();
  draw_pad();
  draw_board_frame();
  // From here on the frame is the inside of the grid's last lines.
  --board_frame.x2;
  --board_frame.y2;
}
