#include "kit/gfx.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kit/fonts/rom_fonts.h"
#include "kit/private/gfx_internal.h"

namespace {

constexpr int width = screen_width;
constexpr int height = screen_height;
constexpr int pattern_slots = 12;

using Patterns = std::array<std::array<uint8_t, 8>, pattern_slots>;

// The sixteen colours a VGA shows after a mode set.
struct PaletteTable {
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
  uint16_t line_mask = 0xFFFF;
  int line_width = 1;
  int x = 0, y = 0;
  int font = 6;
  bool font_transparent = true;
  int align_horizontal = 1, align_vertical = 1;
};

State state;
Patterns patterns = start_patterns;
PaletteTable palette = vga_palette;
std::array<uint8_t, static_cast<size_t>(width) * height> framebuffer{};
bool changed = false;

int16_t clamp16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }
bool valid_color(int color) { return color >= 0 && color <= 15; }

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
  if (state.line_width == 3) {
    if (steep) {
      put(x - 1, y, state.color);
      put(x + 1, y, state.color);
    } else {
      put(x, y - 1, state.color);
      put(x, y + 1, state.color);
    }
  }
}

void draw_line(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int step_x = x1 < x2 ? 1 : -1, step_y = y1 < y2 ? 1 : -1;
  const bool steep = -dy > dx;
  int error = dx + dy;
  for (int k = 0;; ++k) {
    if (state.line_mask & (0x8000u >> (k % 16))) put_line_pixel(x1, y1, steep);
    if (x1 == x2 && y1 == y2) break;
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

void fill_area(int x1, int y1, int x2, int y2) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width - 1);
  y2 = std::min(y2, height - 1);
  const auto& pattern = patterns[static_cast<size_t>(state.fill_pattern)];
  for (int y = y1; y <= y2; ++y) {
    const uint8_t bits = pattern[static_cast<size_t>(y % 8)];
    for (int x = x1; x <= x2; ++x) {
      if (bits & (0x80 >> (x % 8))) {
        put(x, y, state.fill_color);
      } else if (!state.fill_transparent) {
        put(x, y, state.back_color);
      }
    }
  }
}

int font_height(int font) { return font == 2 ? 14 : font == 3 ? 8 : 16; }

const uint8_t* glyph_rows(int font, uint8_t byte) {
  switch (font) {
    case 2:
      return rom_font_8x14[byte];
    case 3:
      return rom_font_8x8[byte];
    default:
      return rom_font_8x16[byte];
  }
}

}  // namespace

void gfx_reset() {
  state = State{};
  patterns = start_patterns;
  palette = vga_palette;
  framebuffer.fill(0);
  changed = true;
}

int16_t gfx_set_color(int16_t color) {
  if (!valid_color(color)) return -1;
  state.color = color;
  return 0;
}

int16_t gfx_get_color() { return static_cast<int16_t>(state.color); }

int16_t gfx_set_back_color(int16_t color) {
  if (!valid_color(color)) return -1;
  state.back_color = color;
  return 0;
}

int16_t gfx_set_fill(int16_t pattern, int16_t color, int16_t transparent) {
  if (pattern < 0 || pattern >= pattern_slots || !valid_color(color)) return -1;
  state.fill_pattern = pattern;
  state.fill_color = color;
  state.fill_transparent = transparent != 0;
  return 0;
}

int16_t gfx_define_fill_pattern(int16_t slot, const uint8_t bytes[8]) {
  if (slot < 1 || slot >= pattern_slots || !bytes) return -1;  // slot 0 stays solid
  std::copy(bytes, bytes + 8, patterns[static_cast<size_t>(slot)].begin());
  return 0;
}

int16_t gfx_set_line_style(uint16_t mask, int16_t line_width) {
  if (line_width != 1 && line_width != 3) return -1;
  state.line_mask = mask;
  state.line_width = line_width;
  return 0;
}

int16_t gfx_move_to(int16_t x, int16_t y) {
  state.x = x;
  state.y = y;
  return 0;
}

int16_t gfx_move_by(int16_t dx, int16_t dy) {
  state.x = clamp16(state.x + dx);
  state.y = clamp16(state.y + dy);
  return 0;
}

int16_t gfx_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  draw_line(x1, y1, x2, y2);
  return 0;
}

int16_t gfx_line_to(int16_t x, int16_t y) {
  draw_line(state.x, state.y, x, y);
  state.x = x;
  state.y = y;
  return 0;
}

// Mode 0 outlines in the line colour and style, 1 fills and outlines, 2 fills only.
int16_t gfx_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t mode) {
  if (mode < 0 || mode > 2) return -1;
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (mode >= 1) fill_area(left, top, right, bottom);
  if (mode <= 1) {
    draw_line(left, top, right, top);
    draw_line(right, top, right, bottom);
    draw_line(right, bottom, left, bottom);
    draw_line(left, bottom, left, top);
  }
  return 0;
}

int16_t gfx_select_font(int16_t font, int16_t transparent) {
  if (font != 2 && font != 3 && font != 6) return -1;
  state.font = font;
  state.font_transparent = transparent != 0;
  return 0;
}

int16_t gfx_set_text_align(int16_t horizontal, int16_t vertical) {
  auto valid = [](int value) { return value == 1 || value == 2 || value == 4; };
  if (!valid(horizontal) || !valid(vertical)) return -1;
  state.align_horizontal = horizontal;
  state.align_vertical = vertical;
  return 0;
}

int16_t gfx_out_text(const char* text) {
  if (!text) return -1;
  const int length = static_cast<int>(strnlen(text, 127));
  const int glyph_height = font_height(state.font);
  int left = state.x;
  if (state.align_horizontal == 2) left -= 4 * length;
  if (state.align_horizontal == 4) left -= 8 * length;
  int top = state.y;
  if (state.align_vertical == 2) top -= glyph_height / 2;
  if (state.align_vertical == 4) top -= glyph_height;
  for (int i = 0; i < length; ++i) {
    const uint8_t* rows = glyph_rows(state.font, static_cast<uint8_t>(text[i]));
    const int glyph_left = left + 8 * i;
    for (int row = 0; row < glyph_height; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (rows[row] & (0x80 >> column)) {
          put(glyph_left + column, top + row, state.color);
        } else if (!state.font_transparent) {
          put(glyph_left + column, top + row, state.back_color);
        }
      }
    }
  }
  state.x = clamp16(left + 8 * length);
  return 0;
}

int16_t gfx_set_palette_entry(int16_t index, int16_t red, int16_t green, int16_t blue) {
  auto component = [](int value) { return value >= 0 && value <= 63; };
  if (!valid_color(index) || !component(red) || !component(green) || !component(blue)) return -1;
  uint8_t* entry = palette.entries[index];
  const uint8_t wanted[3] = {static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                             static_cast<uint8_t>(blue)};
  if (std::memcmp(entry, wanted, 3) != 0) {
    std::memcpy(entry, wanted, 3);
    changed = true;
  }
  return 0;
}

int16_t gfx_get_palette_entry(int16_t index, int16_t* red, int16_t* green, int16_t* blue) {
  if (!valid_color(index) || !red || !green || !blue) return -1;
  const uint8_t* entry = palette.entries[index];
  *red = entry[0];
  *green = entry[1];
  *blue = entry[2];
  return 0;
}

bool gfx_clip_blit(const Image* image, int sx, int sy, int x1, int y1, int x2, int y2,
                   BlitArea* area) {
  if (!image || image->x1 != 0 || image->y1 != 0 || image->x2 < 0 || image->y2 < 0) return false;
  const int image_width = image->x2 + 1, image_height = image->y2 + 1;
  if (image->pixels.size() != static_cast<size_t>(image_width) * static_cast<size_t>(image_height))
    return false;
  // Trim the screen rectangle where it leaves the image, then where it leaves the screen;
  // the source corner moves with the destination's top left.
  auto trim = [](int& source, int& first, int& last, int limit_source, int limit_screen) {
    if (source < 0) {
      first -= source;
      source = 0;
    }
    last = std::min(last, first + (limit_source - source) - 1);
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

void gfx_copy_area(const Image& image, const BlitArea& area) {
  const int image_width = image.x2 + 1;
  for (int y = area.y1; y <= area.y2; ++y) {
    const uint8_t* source =
        &image.pixels[static_cast<size_t>((area.sy + y - area.y1) * image_width + area.sx)];
    for (int x = area.x1; x <= area.x2; ++x) put(x, y, source[x - area.x1] & 15);
  }
}

int16_t gfx_blit_image(const Image* image, int16_t sx, int16_t sy, int16_t x1, int16_t y1,
                       int16_t x2, int16_t y2, int16_t mode) {
  BlitArea area;
  if (mode != 0 || !gfx_clip_blit(image, sx, sy, x1, y1, x2, y2, &area)) return -1;
  gfx_copy_area(*image, area);
  return 0;
}

const uint8_t (*gfx_palette())[3] { return palette.entries; }

bool gfx_take_changed() { return std::exchange(changed, false); }

const uint8_t* gfx_framebuffer() { return framebuffer.data(); }

uint8_t gfx_pixel(int16_t x, int16_t y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return framebuffer[static_cast<size_t>(y * width + x)];
}

int16_t gfx_current_x() { return static_cast<int16_t>(state.x); }
int16_t gfx_current_y() { return static_cast<int16_t>(state.y); }
