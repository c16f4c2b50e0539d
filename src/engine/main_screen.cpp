/*
 * Paints the whole screen from back to front: patterned backdrop, status panel with its button
 * groups and captions, direction pad, then the board. The panel, the pad and the board each get a
 * shadow, a grey face over it and a bevel, so the order of the calls makes the depth. Fill,
 * colour, font and alignment stay in force until changed, and scratch_rect is overwritten from one
 * block to the next.
 */
#include "engine/main_screen.h"

#include <cstring>

#include "engine/state.h"

Rect board_frame = {14, 14, 482, 464};
const Rect side_panel = {506, 10, 625, 124};
Rect scratch_rect = {0, 0, 0, 0};
// Holds one picture at a time: first the pad's arrows, then the icon sheet that startup loads.
Image sheet_image;

const uint8_t fill_patterns[15][8] = {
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

// Engraved text: a dark copy at the point, the light face one pixel right and down.
void draw_engraved(int16_t x, int16_t y, const char* text) {
  gfx_set_color(8);
  draw_text_at(x, y, text);
  gfx_set_color(15);
  draw_text_at(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), text);
}

void fill_rect(const Rect& r) { gfx_rect(r.x1, r.y1, r.x2, r.y2, 2); }

// Takes int so that callers can add offsets freely; the casts are needed because braces refuse to
// narrow an int to int16_t.
Rect make_rect(int x1, int y1, int x2, int y2) {
  return {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
          static_cast<int16_t>(y2)};
}

}  // namespace

// Where the point falls within the text depends on the alignment set beforehand.
void draw_text_at(int16_t x, int16_t y, const char* text) {
  gfx_move_to(x, y);
  gfx_out_text(text);
}

void draw_main_screen() {
  // Background.
  gfx_set_back_color(0);
  uint8_t patterns[15][8];
  std::memcpy(patterns, fill_patterns, sizeof patterns);
  const uint16_t p = random_below(15);
  // Slot 11 keeps the chosen pattern for the shadows below, which reuse it in colour 8.
  gfx_define_fill_pattern(11, patterns[p]);
  gfx_set_fill(11, 9, 0);
  gfx_rect(0, 0, 639, 479, 2);
  gfx_set_fill(0, 7, 0);
  gfx_set_text_align(1, 2);
  gfx_select_font(6, 1);

  // Status panel.
  const int px1 = side_panel.x1, py1 = side_panel.y1, px2 = side_panel.x2;
  scratch_rect = make_rect(px1 - 4, py1 - 4, px2 + 4, 334);
  gfx_set_fill(11, 8, 0);
  // The shadow ends at x 635 and y 339 while the panel ends at 629 and 334, so 6 pixels show on
  // the right and 5 below.
  gfx_rect(scratch_rect.x1 + 10, scratch_rect.y1 + 9, scratch_rect.x2 + 6, scratch_rect.y2 + 5, 2);
  gfx_set_fill(0, 7, 0);
  gfx_rect(scratch_rect.x1 + 2, scratch_rect.y1 + 2, scratch_rect.x2 - 2, scratch_rect.y2 - 2, 2);
  draw_bevel(scratch_rect, 2, 1);

  // Button groups.
  gfx_set_fill(0, 7, 0);
  gfx_set_color(8);
  group_draw(command_group, 506, 130);
  group_draw(caption_group, 506, 205);
  group_draw(aid_group, 506, 230);

  // Status bar.
  gfx_set_fill(0, 0, 0);
  // end_game blanks this same rectangle when a game is over.
  gfx_rect(px1 + 3, py1 + 26, px2 - 3, py1 + 48, 2);
  scratch_rect = make_rect(px1 + 1, py1 + 24, px2 - 1, py1 + 50);
  draw_bevel(scratch_rect, 2, 0);

  // Captions.
  gfx_set_text_align(1, 2);
  gfx_select_font(3, 1);
  draw_engraved(px1 + 2, py1 + 15, "Level");
  gfx_set_text_align(2, 2);
  draw_engraved(px1 + 50, py1 + 5, "Sonic");
  gfx_set_text_align(4, 2);
  draw_engraved(px2, py1 + 15, "Score");

  // Title block.
  gfx_set_text_align(2, 2);
  gfx_select_font(6, 1);
  // The panel runs from 506 to 625, so 506 + 59 = 565 is the middle on which the title lines are
  // centred.
  const int tx = px1 + 59, ty = py1 + 62;
  draw_engraved(tx, ty, "Skrandel 1.3");
  scratch_rect = make_rect(px1 + 10, ty + 8, px2 - 10, ty + 9);
  draw_bevel(scratch_rect, 1, 1);
  draw_engraved(tx, ty + 20, "Grindles for DOS");
  draw_engraved(tx, ty + 32, credit_lines[0]);
  draw_engraved(tx, ty + 44, credit_lines[1]);

  gfx_set_text_align(1, 2);
  gfx_set_fill(0, 7, 0);

  // Direction pad.
  gfx_set_fill(11, 8, 0);
  gfx_rect(512, 352, 635, 475, 2);
  gfx_set_fill(0, 7, 0);
  group_draw_plain(pad_group, 506, 347);
  scratch_rect = make_rect(pad_group.bounds.x1 - 4, pad_group.bounds.y1 - 4,
                           pad_group.bounds.x2 + 4, pad_group.bounds.y2 + 4);
  gfx_rect(scratch_rect.x1 + 2, scratch_rect.y1 + 2, scratch_rect.x2 - 2, scratch_rect.y2 - 2, 2);
  draw_bevel(scratch_rect, 2, 1);

  // The pad's picture, revealed with an effect chosen at random; without it the pad stays a
  // plain grey field.
  if (gfx_load_pcx(0, "arrows.pcx", &sheet_image, 5) == 5) {
    gfx_set_effect(static_cast<int16_t>(random_below(12)));
    gfx_show_image_effect(&sheet_image, 0, 0, 506, 347, 625, 466, 0);
    gfx_free_image(&sheet_image);
  }

  // Board.
  const Rect b = board_frame;
  gfx_set_fill(11, 8, 0);
  gfx_rect(b.x1 + 3, b.y1 + 2, b.x2 + 13, b.y2 + 12, 2);
  gfx_set_fill(0, 7, 0);
  gfx_rect(b.x1 - 5, b.y1 - 5, b.x2 + 5, b.y2 + 5, 2);
  gfx_set_fill(0, 3, 0);
  fill_rect(b);
  scratch_rect = make_rect(b.x1 - 8, b.y1 - 8, b.x2 + 8, b.y2 + 8);
  draw_bevel(scratch_rect, 3, 1);
  scratch_rect = make_rect(b.x1 - 3, b.y1 - 3, b.x2 + 3, b.y2 + 3);
  draw_bevel(scratch_rect, 1, 0);

  // Rect edges are inclusive, so 14 to 482 covers 469 pixels; ending at 481 leaves 468 = 26 x 18,
  // and the height likewise becomes 450 = 25 x 18. This comes last because the frame above is
  // drawn from the untrimmed edges, and a second call would shrink the board again.
  --board_frame.x2;
  --board_frame.y2;
}
