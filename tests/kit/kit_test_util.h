/*
 * Reads the kit's screen back for tests: the box around what was drawn, a count of one colour's
 * pixels, and single pixels.
 */
#pragma once
#include <cstdint>
#include <ostream>

#include "kit/gfx.h"

struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;  // right < left: empty
  bool operator==(const Box&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "(" << box.left << ", " << box.top << ")-(" << box.right << ", " << box.bottom
             << ")";
}

// The smallest box around every pixel of the screen that is not colour 0.
inline Box drawn_box() {
  // Starts inside out, so the first coloured pixel sets all four edges; on a blank screen right
  // stays -1 and the default empty Box is returned instead.
  Box box{screen_width, screen_height, -1, -1};
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      if (kit_pixel(x, y) == 0) continue;
      if (x < box.left) box.left = x;
      if (x > box.right) box.right = x;
      if (y < box.top) box.top = y;
      if (y > box.bottom) box.bottom = y;
    }
  }
  if (box.right < 0) return Box{};
  return box;
}

inline int count_color(int color) {
  int count = 0;
  for (int i = 0; i < screen_width * screen_height; ++i) count += kit_framebuffer()[i] == color;
  return count;
}

inline uint8_t px(int x, int y) { return kit_pixel(x, y); }
