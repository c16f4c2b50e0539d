// Bevelled frames and the push-button groups of the side panel.
#pragma once
#include <cstdint>

struct Rect {
  int16_t x1, y1, x2, y2;  // both corners included
};

struct ButtonGroup {
  Rect bounds;  // x1 of -1: not laid out yet
  int16_t columns;
  int16_t rows;
  int16_t cell_width;
  int16_t cell_height;
  uint16_t latched;
  const char* const* labels;
};

extern ButtonGroup command_group;
extern ButtonGroup caption_group;
extern ButtonGroup aid_group;
extern ButtonGroup pad_group;

void draw_bevel(const Rect& r, int16_t width, int16_t raised);
void group_draw(ButtonGroup& g, int16_t x, int16_t y);
void group_draw_plain(ButtonGroup& g, int16_t x, int16_t y);
void group_draw_button(ButtonGroup& g, int16_t index, int16_t down);
void group_set_latch(ButtonGroup& g, int16_t index, int16_t on);
int16_t pointer_in_rect(const Rect& r);
int16_t track_pointer(const Rect& r, int16_t mask);
int16_t group_press(ButtonGroup& g);
int16_t group_press_bevel(ButtonGroup& g);
