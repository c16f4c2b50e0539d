// An expected screen painted from the layout tables (regions, bevels, texts), compared pixel by
// pixel with what the kit drew. Shared by the screen and widget tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kit/fonts/rom_fonts.h"
#include "kit/gfx.h"

struct ScreenModel {
  std::vector<uint8_t> px = std::vector<uint8_t>(screen_width * screen_height, 0);

  void set(int x, int y, int color) {
    if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return;
    px[static_cast<size_t>(y * screen_width + x)] = static_cast<uint8_t>(color);
  }
  int at(int x, int y) const { return px[static_cast<size_t>(y * screen_width + x)]; }

  void rect(int x1, int y1, int x2, int y2, int color) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) set(x, y, color);
  }
  // Screen-anchored: row y uses byte y mod 8, column x bit 7 - x mod 8.
  void pattern(int x1, int y1, int x2, int y2, const uint8_t bytes[8], int fore, int back) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) set(x, y, (bytes[y % 8] & (0x80 >> (x % 8))) ? fore : back);
  }
  // Ring i lies i pixels inside; its left column and top row are light (so three corners),
  // the rest of the ring, right column and bottom row, dark.
  void bevel(int x1, int y1, int x2, int y2, int width, bool raised) {
    const int light = raised ? 15 : 8, dark = raised ? 8 : 15;
    for (int i = 0; i < width; ++i) {
      for (int y = y1 + i; y <= y2 - i; ++y) {
        for (int x = x1 + i; x <= x2 - i; ++x) {
          const bool on_ring = x == x1 + i || x == x2 - i || y == y1 + i || y == y2 - i;
          if (!on_ring) continue;
          set(x, y, (x == x1 + i || y == y1 + i) ? light : dark);
        }
      }
    }
  }
  // font: 3 = 8x8, 2 = 8x14, 6 = 8x16; back < 0 for transparent text.
  void text(int font, int left, int top, const std::string& s, int color, int back = -1) {
    const int h = font == 3 ? 8 : font == 2 ? 14 : 16;
    for (size_t i = 0; i < s.size(); ++i) {
      const uint8_t c = static_cast<uint8_t>(s[i]);
      for (int row = 0; row < h; ++row) {
        const uint8_t bits = font == 3   ? rom_font_8x8[c][row]
                             : font == 2 ? rom_font_8x14[c][row]
                                         : rom_font_8x16[c][row];
        for (int col = 0; col < 8; ++col) {
          const int x = left + 8 * static_cast<int>(i) + col, y = top + row;
          if (bits & (0x80 >> col)) {
            set(x, y, color);
          } else if (back >= 0) {
            set(x, y, back);
          }
        }
      }
    }
  }
  // Placed as the kit justifies: horizontal 1 left edge at x, 2 centred, 4 right edge at x - 1;
  // vertical 1 top at y, 2 centred, 4 bottom at y - 1.
  void text_at(int font, int horizontal, int vertical, int x, int y, const std::string& s,
               int color, int back = -1) {
    const int h = font == 3 ? 8 : font == 2 ? 14 : 16;
    const int n = static_cast<int>(s.size());
    const int left = horizontal == 1 ? x : horizontal == 2 ? x - 4 * n : x - 8 * n;
    const int top = vertical == 1 ? y : vertical == 2 ? y - h / 2 : y - h;
    text(font, left, top, s, color, back);
  }
  void engraved(int font, int horizontal, int x, int y, const std::string& s) {
    text_at(font, horizontal, 2, x, y, s, 8);
    text_at(font, horizontal, 2, x + 1, y + 1, s, 15);
  }
  // A labelled button: face, the hot-letter label (8x16), and its 1-pixel bevel.
  void button(int x1, int y1, int cell_w, int cell_h, const std::string& label, bool down) {
    rect(x1, y1, x1 + cell_w - 1, y1 + cell_h - 1, down ? 5 : 7);
    label_on(x1, y1, cell_w, cell_h, label);
    bevel(x1, y1, x1 + cell_w - 1, y1 + cell_h - 1, 1, !down);
  }
  void label_on(int x1, int y1, int cell_w, int cell_h, const std::string& label) {
    if (label.empty()) return;
    const int n = static_cast<int>(label.size());
    const int x = x1 + cell_w / 2 - 4 * n, y = y1 + cell_h / 2 + 2;
    text(6, x, y - 8, label.substr(0, 1), 8);
    text(6, x + 10, y - 8, label.substr(1), 8);
    text(6, x - 1, y - 11, label.substr(0, 1), 12);
    text(6, x + 10, y - 10, label.substr(1), 15);
  }
  void image(const Image& image, int sx, int sy, int x, int y, int w, int h) {
    const int image_width = image.x2 + 1;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        set(x + i, y + j, image.pixels[static_cast<size_t>((sy + j) * image_width + sx + i)]);
  }
};

// Compares a region of the kit's screen with the model; names the first differing pixels.
inline ::testing::AssertionResult screen_matches(const ScreenModel& model, int x1 = 0, int y1 = 0,
                                                 int x2 = screen_width - 1,
                                                 int y2 = screen_height - 1) {
  int wrong = 0;
  std::ostringstream first;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const int actual = kit_pixel(x, y);
      if (actual == model.at(x, y)) continue;
      if (wrong < 12) {
        first << " (" << x << ", " << y << ") is " << actual << ", expected " << model.at(x, y)
              << ";";
      }
      ++wrong;
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ:" << first.str();
}

inline int px(int x, int y) { return kit_pixel(x, y); }

// Copies the screen into the model, for tests that change only part of it.
inline void model_from_screen(ScreenModel& model) {
  std::memcpy(model.px.data(), kit_framebuffer(), model.px.size());
}
