// The kit's drawing calls taking the game's plain ints. Screen coordinates always fit in the
// kit's 16 bits, so this is the one place where they narrow.
#pragma once
#include <cstdint>

#include "kit/gfx.h"
#include "ui/vocabulary.h"

inline int16_t to_kit(int value) { return static_cast<int16_t>(value); }

inline void move_to(int x, int y) { gfx_move_to(to_kit(x), to_kit(y)); }
inline void move_by(int dx, int dy) { gfx_move_by(to_kit(dx), to_kit(dy)); }
inline void line_to(int x, int y) { gfx_line_to(to_kit(x), to_kit(y)); }
inline void draw_line(int x1, int y1, int x2, int y2) {
  gfx_line(to_kit(x1), to_kit(y1), to_kit(x2), to_kit(y2));
}
// Filled in the current fill, both corners included.
inline void fill_box(int x1, int y1, int x2, int y2) {
  gfx_rect(to_kit(x1), to_kit(y1), to_kit(x2), to_kit(y2), fill::inside);
}
inline void draw_text_at(int x, int y, const char* text) {
  move_to(x, y);
  gfx_out_text(text);
}
inline void blit_image(const Image& image, int sx, int sy, int x1, int y1, int x2, int y2) {
  gfx_blit_image(&image, to_kit(sx), to_kit(sy), to_kit(x1), to_kit(y1), to_kit(x2), to_kit(y2), 0);
}
