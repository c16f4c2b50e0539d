#include "ui/widgets.h"

#include <cstring>

#include "platform/gfx.h"
#include "platform/poll.h"
#include "platform/services.h"

namespace {

const char* const command_labels[6] = {"About", "Exit", "Best", "New", "Card", "Quiet"};
const char* const caption_labels[1] = {"Game:zombrin"};
const char* const aid_labels[4] = {"Last Stand", "One-to-one", "Sonicdriver", "Teleport"};
const char* const pad_labels[9] = {"", "", "", "", "", "", "", "", ""};

Rect cell_rect(const ButtonGroup& g, int16_t col, int16_t row) {
  Rect r;
  r.x1 = static_cast<int16_t>(g.bounds.x1 + col * g.cell_width);
  r.y1 = static_cast<int16_t>(g.bounds.y1 + row * g.cell_height);
  r.x2 = static_cast<int16_t>(r.x1 + g.cell_width - 1);
  r.y2 = static_cast<int16_t>(r.y1 + g.cell_height - 1);
  return r;
}

Rect cell_of_index(const ButtonGroup& g, int16_t index) {
  return cell_rect(g, static_cast<int16_t>(index % g.columns),
                   static_cast<int16_t>(index / g.columns));
}

void lay_out(ButtonGroup& g, int16_t x, int16_t y) {
  if (g.bounds.x1 != -1) return;
  g.bounds.x1 = x;
  g.bounds.y1 = y;
  g.bounds.x2 = static_cast<int16_t>(x + g.columns * g.cell_width - 1);
  g.bounds.y2 = static_cast<int16_t>(y + g.rows * g.cell_height - 1);
}

// The label's anchor: centred by the nominal 8-pixel width of its glyphs.
void label_point(const ButtonGroup& g, const Rect& cell, const char* label, int16_t& x,
                 int16_t& y) {
  const int16_t n = static_cast<int16_t>(std::strlen(label));
  x = static_cast<int16_t>(cell.x1 + (g.cell_width >> 1) - 4 * n);
  y = static_cast<int16_t>(cell.y1 + (g.cell_height >> 1) + 2);
}

void draw_hot_label(int16_t x, int16_t y, const char* label) {
  if (label[0] == '\0') return;
  const char first[2] = {label[0], '\0'};
  const char* rest = label + 1;

  gfx_set_color(8);
  gfx_move_to(x, y);
  gfx_out_text(first);
  gfx_move_by(2, 0);
  if (rest[0] != '\0') gfx_out_text(rest);

  gfx_move_to(static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 3));
  gfx_set_color(12);
  gfx_out_text(first);
  gfx_move_by(3, 1);
  gfx_set_color(15);
  if (rest[0] != '\0') gfx_out_text(rest);
}

}  // namespace

ButtonGroup command_group = {{-1, 0, 0, 0}, 2, 3, 60, 25, 0, command_labels};
ButtonGroup caption_group = {{-1, 0, 0, 0}, 1, 1, 120, 25, 0, caption_labels};
ButtonGroup aid_group = {{-1, 0, 0, 0}, 1, 4, 120, 25, 0, aid_labels};
ButtonGroup pad_group = {{-1, 0, 0, 0}, 3, 3, 40, 40, 0, pad_labels};

void draw_bevel(const Rect& r, int16_t width, int16_t raised) {
  const int16_t light = raised ? 15 : 8;
  const int16_t dark = raised ? 8 : 15;
  const int16_t saved_color = gfx_get_color();
  if (mouse_present) mouse_hide();
  for (int16_t i = 0; i < width; ++i) {
    gfx_set_color(light);
    gfx_move_to(static_cast<int16_t>(r.x1 + i), static_cast<int16_t>(r.y2 - i));
    gfx_line_to(static_cast<int16_t>(r.x1 + i), static_cast<int16_t>(r.y1 + i));
    gfx_line_to(static_cast<int16_t>(r.x2 - i), static_cast<int16_t>(r.y1 + i));
    gfx_set_color(dark);
    gfx_move_to(static_cast<int16_t>(r.x2 - i), static_cast<int16_t>(r.y1 + i + 1));
    gfx_line_to(static_cast<int16_t>(r.x2 - i), static_cast<int16_t>(r.y2 - i));
    gfx_line_to(static_cast<int16_t>(r.x1 + i + 1), static_cast<int16_t>(r.y2 - i));
  }
  if (mouse_present) mouse_show();
  gfx_set_color(saved_color);
}

void group_draw(ButtonGroup& g, int16_t x, int16_t y) {
  lay_out(g, x, y);
  gfx_rect(g.bounds.x1, g.bounds.y1, g.bounds.x2, g.bounds.y2, 2);
  g.latched = 0;
  gfx_set_text_align(1, 2);
  for (int16_t row = 0; row < g.rows; ++row) {
    for (int16_t col = 0; col < g.columns; ++col) {
      const Rect cell = cell_rect(g, col, row);
      const char* label = g.labels[col + row * g.columns];
      draw_bevel(cell, 1, 1);
      int16_t lx, ly;
      label_point(g, cell, label, lx, ly);
      draw_hot_label(lx, ly, label);
    }
  }
  gfx_set_color(15);
  gfx_set_text_align(1, 2);
}

void group_draw_plain(ButtonGroup& g, int16_t x, int16_t y) {
  lay_out(g, x, y);
  gfx_rect(g.bounds.x1, g.bounds.y1, g.bounds.x2, g.bounds.y2, 2);
  gfx_set_text_align(2, 2);
  for (int16_t row = 0; row < g.rows; ++row) {
    for (int16_t col = 0; col < g.columns; ++col) {
      const Rect cell = cell_rect(g, col, row);
      draw_bevel(cell, 1, 1);
      gfx_move_to(static_cast<int16_t>(cell.x1 + (g.cell_width >> 1)),
                  static_cast<int16_t>(cell.y1 + (g.cell_height >> 1)));
      const char* label = g.labels[col + row * g.columns];
      if (label[0] != '\0') gfx_out_text(label);
    }
  }
  gfx_set_text_align(1, 2);
}

void group_draw_button(ButtonGroup& g, int16_t index, int16_t down) {
  gfx_set_fill(0, down ? 5 : 7, 0);
  gfx_set_text_align(1, 2);
  const Rect cell = cell_of_index(g, index);
  const char* label = g.labels[index];
  int16_t x, y;
  label_point(g, cell, label, x, y);
  gfx_move_to(x, y);
  gfx_set_color(8);
  if (mouse_present) mouse_hide();
  gfx_rect(cell.x1, cell.y1, cell.x2, cell.y2, 2);
  draw_hot_label(x, y, label);
  draw_bevel(cell, 1, down ? 0 : 1);
  if (mouse_present) mouse_show();
  gfx_set_fill(0, 3, 0);
  gfx_set_color(15);
}

void group_set_latch(ButtonGroup& g, int16_t index, int16_t on) {
  if (on) {
    g.latched = static_cast<uint16_t>(g.latched | (1u << index));
  } else {
    g.latched = static_cast<uint16_t>(g.latched & ~(1u << index));
  }
  group_draw_button(g, index, on);
}

int16_t pointer_in_rect(const Rect& r) {
  return (r.x1 <= mouse_x && mouse_x <= r.x2 && r.y1 <= mouse_y && mouse_y <= r.y2) ? 1 : 0;
}

// Followed until the button is let go or the pointer leaves r (mouse_state yields to the host
// while nothing changes). A quit request cancels the press.
int16_t track_pointer(const Rect& r, int16_t mask) {
  for (;;) {
    const int16_t buttons = mouse_state();
    if ((buttons & mask) == 0 || !pointer_in_rect(r)) break;
    if (kit_quit_requested()) return 0;
  }
  return pointer_in_rect(r);
}

int16_t group_press_bevel(ButtonGroup& g) {
  const int16_t col = static_cast<int16_t>((mouse_x - g.bounds.x1) / g.cell_width);
  const int16_t row = static_cast<int16_t>((mouse_y - g.bounds.y1) / g.cell_height);
  const Rect cell = cell_rect(g, col, row);
  draw_bevel(cell, 1, 0);
  const int16_t inside = track_pointer(cell, 1);
  draw_bevel(cell, 1, 1);
  return inside == 1 ? static_cast<int16_t>(col + row * g.columns) : -1;
}

int16_t group_press(ButtonGroup& g) {
  const int16_t col = static_cast<int16_t>((mouse_x - g.bounds.x1) / g.cell_width);
  const int16_t row = static_cast<int16_t>((mouse_y - g.bounds.y1) / g.cell_height);
  const Rect cell = cell_rect(g, col, row);
  const int16_t i = static_cast<int16_t>(col + row * g.columns);
  const bool latched = (g.latched >> i) & 1u;
  if (!latched) group_draw_button(g, i, 1);
  const int16_t inside = track_pointer(cell, 1);
  if (!latched && inside == 0) group_draw_button(g, i, 0);
  return inside == 1 ? i : -1;
}
