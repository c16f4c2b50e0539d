// Shared between the kit's own files; not for the game.
#pragma once
#include <cstdint>

#include "kit/gfx.h"

// Puts the drawing state, the fill patterns and the palette back to their start values and
// clears the screen to colour 0 (what entering graphics mode does).
void kit_reset();

// The part of a blit that lies on both the image and the screen: screen rectangle
// (x1, y1)-(x2, y2) showing the image from (sx, sy). Empty when x2 < x1 or y2 < y1.
struct BlitArea {
  int sx, sy, x1, y1, x2, y2;
};
// False when the image is unusable (no pixels, or pixels that do not match its bounds).
bool kit_clip_blit(const Image& image, int sx, int sy, int x1, int y1, int x2, int y2,
                   BlitArea* area);
void kit_copy_area(const Image& image, const BlitArea& area);
