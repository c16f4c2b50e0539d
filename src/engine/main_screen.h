// The one screen: its Rects, the icon sheet, and the start-up drawing.
#pragma once
#include <cstdint>

#include "platform/gfx.h"
#include "ui/widgets.h"

extern Rect board_frame;  // (14, 14, 482, 464), then (14, 14, 481, 463) once drawn
extern const Rect side_panel;
extern Rect scratch_rect;
extern Image sheet_image;
extern const uint8_t fill_patterns[15][8];

void draw_main_screen();
void draw_text_at(int16_t x, int16_t y, const char* text);
