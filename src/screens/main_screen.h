// The one screen: its Rects, the icon sheet, and the start-up drawing.
#pragma once
#include <cstdint>

#include "kit/gfx.h"
#include "ui/widgets.h"

extern Rect board_frame;  // (14, 14, 482, 464), then (14, 14, 481, 463) once drawn
extern const Rect side_panel;
extern Rect scratch_rect;
extern Image sheet_image;
constexpr int fill_pattern_count = 15;
extern const uint8_t fill_patterns[fill_pattern_count][8];

void screen_draw_main();
