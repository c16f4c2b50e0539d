/*
 * Draws lines, fills, text and pictures into an off-screen picture of one byte per pixel, each a
 * palette index from 0 to 15. The setters check and store the pen, fill, line and font settings;
 * the drawing calls take no colours of their own but read what was set last. Single pixels go
 * through put, runs of eight through blend_octet, and both raise the shared changed flag only when
 * a byte really differs. Whoever shows the picture asks for that flag, then reads the framebuffer
 * and palette.
 */
#include "kit/gfx.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kit/fonts/rom_fonts.h"
#include "kit/private/bit_bytes.h"
#include "kit/private/gfx_internal.h"

namespace {

constexpr int width = screen_width;
constexpr int height = screen_height;
constexpr int pattern_slots = fill_slot_count;

using Patterns = std::array<std::array<uint8_t, 8>, pattern_slots>;

// The sixteen colours a VGA shows after a mode set.
struct PaletteTable {
  // The array sits in a struct so that the whole table can be assigned at once, as kit_reset does;
  // a bare array cannot be.
  uint8_t entries[16][3];
};
constexpr PaletteTable vga_palette = {{{0, 0, 0},
                                       {0, 0, 42},
                                       {0, 42, 0},
                                       {0, 42, 42},
                                       {42, 0, 0},
                                       {42, 0, 42},
                                       {42, 21, 0},
                                       {42, 42, 42},
                                       {21, 21, 21},
                                       {21, 21, 63},
                                       {21, 63, 21},
                                       {21, 63, 63},
                                       {63, 21, 21},
                                       {63, 21, 63},
                                       {63, 63, 21},
                                       {63, 63, 63}}};

// Slot 0 is solid; the others start as the usual hatches and dots until a program redefines
// them.
constexpr Patterns start_patterns = {{
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // horizontal lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // heavy slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // heavy backslashes
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // grid
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},  // half tone
}};

struct State {
  int color = 15;
  int back_color = 0;
  int fill_pattern = 0;
  int fill_color = 15;
  bool fill_transparent = false;
  uint16_t line_mask = solid_line;
  LineWidth line_width = LineWidth::thin;
  int x = 0, y = 0;
  TextFont font = TextFont::rom_8x16;
  bool font_transparent = true;
  Align align_horizontal = Align::start, align_vertical = Align::start;
};

State state;
Patterns patterns = start_patterns;
PaletteTable palette = vga_palette;
// Row after row from the top, so pixel (x, y) is at y * width + x. Every writer keeps the values
// within 0..15.
std::array<uint8_t, static_cast<size_t>(width) * height> framebuffer{};
// Covers palette changes as well as pixels, and stays set until kit_take_changed clears it.
bool changed = false;

// The current point stays within 16 bits, far off the screen either way, so that moving it
// can never overflow.
int clamp_position(int value) { return std::clamp(value, -32768, 32767); }
bool valid_color(int color) { return color >= 0 && color <= 15; }

// Clips each pixel by itself, which lets lines and partly visible glyphs run over any edge without
// clipping of their own.
void put(int x, int y, int color) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t& pixel = framebuffer[static_cast<size_t>(y * width + x)];
  if (pixel != color) {
    pixel = static_cast<uint8_t>(color);
    changed = true;
  }
}

// One pixel of a line: thick lines add the neighbours across the line's long axis.
void put_line_pixel(int x, int y, bool steep) {
  put(x, y, state.color);
  if (state.line_width == LineWidth::thick) {
    if (steep) {
      put(x - 1, y, state.color);
      put(x + 1, y, state.color);
    } else {
      put(x, y - 1, state.color);
      put(x, y + 1, state.color);
    }
  }
}

// Bresenham's method for all directions, both ends included. dy is kept negative, and error tells
// which axis steps next. From (0, 0) to (3, 1), dx is 3, dy is -1 and error starts at 2; the
// pixels are (0, 0), (1, 0), (2, 1) and (3, 1). Callers clamp the ends to 16 bits, so the doubled
// error fits an int and the loop takes at most 65536 rounds.
void draw_line(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int step_x = x1 < x2 ? 1 : -1, step_y = y1 < y2 ? 1 : -1;
  // An exact diagonal is not steep, so a thick one gains its neighbours above and below.
  const bool steep = -dy > dx;
  int error = dx + dy;
  for (int k = 0;; ++k) {
    // The mask is read from its top bit and repeats every 16 pixels. k starts at 0 for every line,
    // so each side of a rectangle begins the dash pattern afresh.
    if (state.line_mask & (0x8000u >> (k % 16))) put_line_pixel(x1, y1, steep);
    if (x1 == x2 && y1 == y2) break;
    // Both tests use the same doubled error from before either step, so one round can move along x
    // and y together.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += step_x;
    }
    if (twice <= dx) {
      error += dx;
      y1 += step_y;
    }
  }
}

// Eight pixels as one word, so that a row of a fill is a handful of word operations; byte i
// of a word is the pixel i columns right of the word's first.
using Octet = uint64_t;
constexpr int octet_pixels = 8;

constexpr Octet octet_ones = 0x0101010101010101ull;

// Byte i is set where bit 0x80 >> i of bits is, clear where it is not; no product carries,
// each being a byte of 0 or 1 times a byte.
Octet octet_spread(uint8_t bits, uint8_t set, uint8_t clear) {
  const Octet ones = kit_bit_bytes(bits);
  return ones * set + (ones ^ octet_ones) * clear;
}

// Pixels first .. last of an octet.
Octet octet_range(int first, int last) {
  // First 2 and last 5 give 0x3F & 0xFC = 0x3C, the bits of pixels 2 to 5; the cast drops what the
  // left shift pushed above the byte.
  return octet_spread(static_cast<uint8_t>((0xFF >> first) & (0xFF << (7 - last))), 0xFF, 0);
}

// The pixels at `at` under mask take the colours of the octet.
void blend_octet(uint8_t* at, Octet colours, Octet mask) {
  // Copied with memcpy because glyphs and pictures may start at any column, where a direct 64-bit
  // access would be misaligned. All eight bytes are read and written back whatever the mask, so
  // they must all lie inside the framebuffer.
  Octet before;
  std::memcpy(&before, at, sizeof before);
  const Octet after = (before & ~mask) | (colours & mask);
  if (after != before) {
    std::memcpy(at, &after, sizeof after);
    changed = true;
  }
}

// What one row of the current fill writes: a pattern repeats every eight columns from the
// screen's left edge, so every octet of the row that starts on a multiple of eight writes the
// same.
struct FillRow {
  Octet colours, mask;
};

// An opaque fill writes every pixel, the pattern's clear bits in the back colour; a see-through
// one masks those bits out and leaves what was there.
FillRow fill_row(uint8_t bits) {
  const auto fill = static_cast<uint8_t>(state.fill_color);
  const auto back = static_cast<uint8_t>(state.back_color);
  return {octet_spread(bits, fill, back),
          state.fill_transparent ? octet_spread(bits, 0xFF, 0) : ~Octet{0}};
}

// Both corners are included, and the first must be the top left: a reversed pair draws nothing.
// Whole octets are touched even at the right edge, which relies on the screen width being a
// multiple of eight.
void fill_area(int x1, int y1, int x2, int y2) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width - 1);
  y2 = std::min(y2, height - 1);
  if (x1 > x2 || y1 > y2) return;
  const auto& pattern = patterns[static_cast<size_t>(state.fill_pattern)];
  FillRow rows[8];
  for (size_t i = 0; i < 8; ++i) rows[i] = fill_row(pattern[i]);
  const int first = x1 / octet_pixels, last = x2 / octet_pixels;
  // For columns 10 to 20, first is 1 and last is 2: the head covers pixels 2 to 7 of octet 1 and
  // the tail pixels 0 to 4 of octet 2. For 10 to 13 both ends share octet 1, so the head alone
  // stops at pixel 5 and the tail goes unused.
  const Octet head = octet_range(x1 % octet_pixels, first == last ? x2 % octet_pixels : 7);
  const Octet tail = octet_range(0, x2 % octet_pixels);
  for (int y = y1; y <= y2; ++y) {
    // Chosen by the screen row, not by the distance from y1, so the patterns of neighbouring fills
    // join without a seam.
    const FillRow& row = rows[y % 8];
    uint8_t* line = &framebuffer[static_cast<size_t>(y * width)];
    blend_octet(line + first * octet_pixels, row.colours, row.mask & head);
    for (int k = first + 1; k < last; ++k)
      blend_octet(line + k * octet_pixels, row.colours, row.mask);
    if (last > first) blend_octet(line + last * octet_pixels, row.colours, row.mask & tail);
  }
}

// A picture's row onto the screen, its indices taken modulo 16.
void copy_row(const uint8_t* source, uint8_t* target, int count) {
  constexpr Octet low_nibbles = 0x0F0F0F0F0F0F0F0Full;
  int x = 0;
  for (; x + octet_pixels <= count; x += octet_pixels) {
    Octet colours;
    std::memcpy(&colours, source + x, sizeof colours);
    blend_octet(target + x, colours & low_nibbles, ~Octet{0});
  }
  // The last count % 8 pixels go singly, since a full octet would write past the row's end; a
  // count of 20 is two octets and four single pixels.
  for (; x < count; ++x) {
    const auto colour = static_cast<uint8_t>(source[x] & 15);
    if (target[x] != colour) {
      target[x] = colour;
      changed = true;
    }
  }
}

// A glyph's row of eight pixels; one wholly on the screen goes as one octet.
void put_glyph_row(int left, int y, uint8_t bits) {
  if (y >= 0 && y < height && left >= 0 && left <= width - octet_pixels) {
    const auto colour = static_cast<uint8_t>(state.color);
    const auto back = static_cast<uint8_t>(state.back_color);
    blend_octet(&framebuffer[static_cast<size_t>(y * width + left)],
                octet_spread(bits, colour, back),
                state.font_transparent ? octet_spread(bits, 0xFF, 0) : ~Octet{0});
    return;
  }
  // A glyph that crosses an edge goes pixel by pixel, and put drops what falls outside.
  for (int column = 0; column < octet_pixels; ++column) {
    if (bits & (0x80 >> column)) {
      put(left + column, y, state.color);
    } else if (!state.font_transparent) {
      put(left + column, y, state.back_color);
    }
  }
}

int font_height(TextFont font) {
  switch (font) {
    case TextFont::rom_8x14:
      return 14;
    case TextFont::rom_8x8:
      return 8;
    case TextFont::rom_8x16:
      break;
  }
  return 16;
}

// The table chosen here must have as many rows per glyph as font_height gives for the same font,
// because kit_out_text reads that many.
const uint8_t* glyph_rows(TextFont font, uint8_t byte) {
  switch (font) {
    case TextFont::rom_8x14:
      return rom_font_8x14[byte];
    case TextFont::rom_8x8:
      return rom_font_8x8[byte];
    case TextFont::rom_8x16:
      break;
  }
  return rom_font_8x16[byte];
}

// How far the text's top left lies before the current point, for a text extent of size.
int align_offset(Align align, int size) {
  switch (align) {
    case Align::start:
      break;
    case Align::centre:
      return size / 2;
    case Align::past_end:
      return size;
  }
  return 0;
}

}  // namespace

void kit_reset() {
  state = State{};
  patterns = start_patterns;
  palette = vga_palette;
  framebuffer.fill(0);
  // Set without comparing, so a reset is reported even when the screen was already blank.
  changed = true;
}

bool kit_set_colour(int colour) {
  if (!valid_color(colour)) return false;
  state.color = colour;
  return true;
}

int kit_colour() { return state.color; }

bool kit_set_back_colour(int colour) {
  if (!valid_color(colour)) return false;
  state.back_color = colour;
  return true;
}

// Everything is checked before anything is stored, so a refused call leaves the previous fill
// whole.
bool kit_set_fill(int slot, int colour, Backing backing) {
  if (slot < 0 || slot >= pattern_slots || !valid_color(colour)) return false;
  state.fill_pattern = slot;
  state.fill_color = colour;
  state.fill_transparent = backing == Backing::see_through;
  return true;
}

bool kit_define_fill_pattern(int slot, const uint8_t (&rows)[8]) {
  // The solid slot cannot be redefined, so plain fills stay plain whatever patterns a program
  // loads.
  if (slot <= solid_fill || slot >= pattern_slots) return false;
  std::copy(rows, rows + 8, patterns[static_cast<size_t>(slot)].begin());
  return true;
}

void kit_set_line_style(uint16_t mask, LineWidth line_width) {
  state.line_mask = mask;
  state.line_width = line_width;
}

void kit_move_to(int x, int y) {
  state.x = clamp_position(x);
  state.y = clamp_position(y);
}

void kit_move_by(int dx, int dy) {
  // The step is clamped before the addition as well: from x = 100, a step of the largest int
  // becomes 32767, the sum 32867 still fits, and the result is clamped to 32767.
  state.x = clamp_position(state.x + clamp_position(dx));
  state.y = clamp_position(state.y + clamp_position(dy));
}

// Leaves the current point where it was, unlike kit_line_to.
void kit_line(int x1, int y1, int x2, int y2) {
  draw_line(clamp_position(x1), clamp_position(y1), clamp_position(x2), clamp_position(y2));
}

void kit_line_to(int x, int y) {
  kit_line(state.x, state.y, x, y);
  kit_move_to(x, y);
}

// The corners may come in any order. The fill goes first so that the outline, drawn in the pen
// colour and line style, stays on top.
void kit_rect(int x1, int y1, int x2, int y2, RectStyle style) {
  x1 = clamp_position(x1);
  y1 = clamp_position(y1);
  x2 = clamp_position(x2);
  y2 = clamp_position(y2);
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (style != RectStyle::outline) fill_area(left, top, right, bottom);
  if (style != RectStyle::filled) {
    draw_line(left, top, right, top);
    draw_line(right, top, right, bottom);
    draw_line(right, bottom, left, bottom);
    draw_line(left, bottom, left, top);
  }
}

void kit_select_font(TextFont font, Backing backing) {
  state.font = font;
  state.font_transparent = backing == Backing::see_through;
}

void kit_set_text_align(Align horizontal, Align vertical) {
  state.align_horizontal = horizontal;
  state.align_vertical = vertical;
}

namespace {

// A record of the texts drawn, kept only between kit_keep_drawn_texts and kit_take_drawn_texts. It
// is separate from State, so kit_reset neither stops nor empties it.
struct KeptTexts {
  bool on = false;
  std::vector<DrawnText> texts;
};
KeptTexts kept_texts;

}  // namespace

void kit_keep_drawn_texts() {
  kept_texts.on = true;
  kept_texts.texts.clear();
}

std::vector<DrawnText> kit_take_drawn_texts() {
  kept_texts.on = false;
  return std::exchange(kept_texts.texts, {});
}

// At most 127 bytes are drawn; a null text does nothing. Whatever the alignment, the current point
// ends at the text's right end, with y unchanged: five characters centred on x = 100 start at 80
// and leave x at 120.
void kit_out_text(const char* text) {
  if (!text) return;
  const int length = static_cast<int>(strnlen(text, 127));
  const int glyph_height = font_height(state.font);
  const int left = state.x - align_offset(state.align_horizontal, 8 * length);
  const int top = state.y - align_offset(state.align_vertical, glyph_height);
  if (kept_texts.on && length > 0) {
    // Holds the aligned top left and the shortened text, even when part or all of it lies off the
    // screen.
    kept_texts.texts.push_back(
        DrawnText{left, top, std::string(text, static_cast<size_t>(length))});
  }
  for (int i = 0; i < length; ++i) {
    // The cast keeps bytes above 127 from becoming negative indices where char is signed.
    const uint8_t* rows = glyph_rows(state.font, static_cast<uint8_t>(text[i]));
    const int glyph_left = left + 8 * i;
    for (int row = 0; row < glyph_height; ++row) put_glyph_row(glyph_left, top + row, rows[row]);
  }
  state.x = clamp_position(left + 8 * length);
}

void kit_out_text_at(int x, int y, const char* text) {
  kit_move_to(x, y);
  kit_out_text(text);
}

bool kit_set_palette_entry(int index, int red, int green, int blue) {
  auto component = [](int value) { return value >= 0 && value <= 63; };
  if (!valid_color(index) || !component(red) || !component(green) || !component(blue)) return false;
  uint8_t* entry = palette.entries[index];
  const uint8_t wanted[3] = {static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                             static_cast<uint8_t>(blue)};
  // A new colour alters the picture without touching a pixel, so it must raise the flag too.
  if (std::memcmp(entry, wanted, 3) != 0) {
    std::memcpy(entry, wanted, 3);
    changed = true;
  }
  return true;
}

bool kit_get_palette_entry(int index, int& red, int& green, int& blue) {
  if (!valid_color(index)) return false;
  const uint8_t* entry = palette.entries[index];
  red = entry[0];
  green = entry[1];
  blue = entry[2];
  return true;
}

// Returns false only for an image whose corners or pixel count do not fit together. A rectangle
// that misses the image or the screen still returns true, with an area whose last column or row
// lies before its first, which callers must expect.
bool kit_clip_blit(const Image& image, int sx, int sy, int x1, int y1, int x2, int y2,
                   BlitArea* area) {
  if (image.x1 != 0 || image.y1 != 0 || image.x2 < 0 || image.y2 < 0) return false;
  for (int* value : {&sx, &sy, &x1, &y1, &x2, &y2}) *value = clamp_position(*value);
  const int image_width = image.x2 + 1, image_height = image.y2 + 1;
  if (image.pixels.size() != static_cast<size_t>(image_width) * static_cast<size_t>(image_height))
    return false;
  // Trim the screen rectangle where it leaves the image, then where it leaves the screen;
  // the source corner moves with the destination's top left.
  auto trim = [](int& source, int& first, int& last, int limit_source, int limit_screen) {
    // A source of -5 with first at 10 becomes source 0 and first 15; an image 100 wide then ends
    // at column 114 at the latest.
    if (source < 0) {
      first -= source;
      source = 0;
    }
    last = std::min(last, first + (limit_source - source) - 1);
    // The part left of or above the screen is skipped in the image too: first -20 with source 0
    // becomes first 0 and source 20.
    if (first < 0) {
      source -= first;
      first = 0;
    }
    last = std::min(last, limit_screen - 1);
  };
  trim(sx, x1, x2, image_width, width);
  trim(sy, y1, y2, image_height, height);
  *area = {sx, sy, x1, y1, x2, y2};
  return true;
}

// Does no clipping, so the area must come from kit_clip_blit or be a piece of such an area, like
// the blocks of a reveal effect.
void kit_copy_area(const Image& image, const BlitArea& area) {
  // With no columns left, the source corner may lie outside the image, so no address may be formed
  // from it. An area without rows ends in the loop condition.
  if (area.x2 < area.x1) return;
  const int image_width = image.x2 + 1;
  for (int y = area.y1; y <= area.y2; ++y) {
    const uint8_t* source =
        &image.pixels[static_cast<size_t>((area.sy + y - area.y1) * image_width + area.sx)];
    copy_row(source, &framebuffer[static_cast<size_t>(y * width + area.x1)], area.x2 - area.x1 + 1);
  }
}

bool kit_blit_image(const Image& image, int sx, int sy, int x1, int y1, int x2, int y2) {
  BlitArea area;
  if (!kit_clip_blit(image, sx, sy, x1, y1, x2, y2, &area)) return false;
  kit_copy_area(image, area);
  return true;
}

const uint8_t (*kit_palette())[3] { return palette.entries; }

// Reads and clears in one step, so each change is reported to one caller only; kit_changed looks
// without clearing.
bool kit_take_changed() { return std::exchange(changed, false); }

bool kit_changed() { return changed; }

const uint8_t* kit_framebuffer() { return framebuffer.data(); }

// Outside the screen the answer is 0, which cannot be told from a pixel of colour 0.
uint8_t kit_pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return framebuffer[static_cast<size_t>(y * width + x)];
}

int kit_current_x() { return state.x; }
int kit_current_y() { return state.y; }
