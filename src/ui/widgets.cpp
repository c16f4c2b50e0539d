/*
 * Draws bevelled frames and grids of push buttons, and follows a mouse press on them until it
 * ends. A group gets its place on the screen the first time it is drawn; repainting one button or
 * finding the one under the pointer works from that stored place, so a group must be drawn before
 * it is pressed. ui_group_set_latch keeps a latch bit and its picture in step, while a press only
 * changes the picture and reports the button's index.
 */
#include "ui/widgets.h"

#include <cstring>

#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "ui/pointer.h"
#include "ui/vocabulary.h"

namespace {

const char* const command_labels[6] = {"About", "Exit", "Best", "New", "Card", "Quiet"};
const char* const caption_labels[1] = {"Game:zombrin"};
const char* const aid_labels[4] = {"Last Stand", "One-to-one", "Sonicdriver", "Teleport"};
const char* const pad_labels[9] = {"", "", "", "", "", "", "", "", ""};

constexpr int nominal_glyph_width = 8;

// Both corners belong to the cell, hence the - 1: with cells 60 wide and bounds.x1 at 100, column
// 1 spans 160 to 219 and column 2 starts at 220.
Rect cell_rect(const ButtonGroup& g, int col, int row) {
  const int x1 = g.bounds.x1 + col * g.cell_width;
  const int y1 = g.bounds.y1 + row * g.cell_height;
  return {x1, y1, x1 + g.cell_width - 1, y1 + g.cell_height - 1};
}

Rect cell_of_index(const ButtonGroup& g, int index) {
  return cell_rect(g, index % g.columns, index / g.columns);
}

void lay_out(ButtonGroup& g, int x, int y) {
  // The place is fixed by the first draw; on later draws x and y are ignored.
  if (g.bounds.x1 != -1) return;
  g.bounds = {x, y, x + g.columns * g.cell_width - 1, y + g.rows * g.cell_height - 1};
}

// The label's anchor: centred by the nominal width of its glyphs.
void label_point(const ButtonGroup& g, const Rect& cell, const char* label, int& x, int& y) {
  const int n = static_cast<int>(std::strlen(label));
  // In a 60-pixel cell "Exit" starts 30 - 4 * 4 = 14 pixels from the left edge.
  x = cell.x1 + (g.cell_width >> 1) - nominal_glyph_width / 2 * n;
  y = cell.y1 + (g.cell_height >> 1) + 2;
}

// The first letter is the hot key: light red, raised above the rest.
void draw_hot_label(int x, int y, const char* label) {
  if (label[0] == '\0') return;
  const char first[2] = {label[0], '\0'};
  const char* rest = label + 1;

  kit_set_colour(colour::shadow);
  kit_move_to(x, y);
  kit_out_text(first);
  kit_move_by(2, 0);
  if (rest[0] != '\0') kit_out_text(rest);

  // The second pass lies over the first: the hot letter 1 left of and 3 above its shadow, the rest
  // (-1 + 3 across, -3 + 1 down) exactly 2 above its own.
  kit_move_to(x - 1, y - 3);
  kit_set_colour(colour::light_red);
  kit_out_text(first);
  kit_move_by(3, 1);
  kit_set_colour(colour::white);
  if (rest[0] != '\0') kit_out_text(rest);
}

// The button under the pointer.
void pointed_cell(const ButtonGroup& g, int& col, int& row) {
  // Needs the pointer inside a group already laid out, since the result is not clamped to the
  // grid.
  col = (mouse_x - g.bounds.x1) / g.cell_width;
  row = (mouse_y - g.bounds.y1) / g.cell_height;
}

}  // namespace

ButtonGroup command_group = {{-1, 0, 0, 0}, 2, 3, 60, 25, 0, command_labels};
ButtonGroup caption_group = {{-1, 0, 0, 0}, 1, 1, 120, 25, 0, caption_labels};
ButtonGroup aid_group = {{-1, 0, 0, 0}, 1, 4, 120, 25, 0, aid_labels};
ButtonGroup pad_group = {{-1, 0, 0, 0}, 3, 3, 40, 40, 0, pad_labels};

// Draws width nested frames, each one pixel further in. The dark line starts and ends one pixel
// short of the light one, so the top right and bottom left corners keep the light colour.
void ui_draw_bevel(const Rect& r, int width, Bevel bevel) {
  const bool raised = bevel == Bevel::Raised;
  const int light = raised ? colour::white : colour::shadow;
  const int dark = raised ? colour::shadow : colour::white;
  const int saved_color = kit_colour();
  {
    const PointerHidden hidden;
    for (int i = 0; i < width; ++i) {
      kit_set_colour(light);
      kit_move_to(r.x1 + i, r.y2 - i);
      kit_line_to(r.x1 + i, r.y1 + i);
      kit_line_to(r.x2 - i, r.y1 + i);
      kit_set_colour(dark);
      kit_move_to(r.x2 - i, r.y1 + i + 1);
      kit_line_to(r.x2 - i, r.y2 - i);
      kit_line_to(r.x1 + i + 1, r.y2 - i);
    }
  }
  kit_set_colour(saved_color);
}

void ui_group_draw(ButtonGroup& g, int x, int y) {
  lay_out(g, x, y);
  kit_rect(g.bounds.x1, g.bounds.y1, g.bounds.x2, g.bounds.y2, RectStyle::filled);
  // Every button is about to be drawn raised, so no latch bit may stay set.
  g.latched = 0;
  kit_set_text_align(Align::start, Align::centre);
  for (int row = 0; row < g.rows; ++row) {
    for (int col = 0; col < g.columns; ++col) {
      const Rect cell = cell_rect(g, col, row);
      const char* label = g.labels[col + row * g.columns];
      ui_draw_bevel(cell, 1, Bevel::Raised);
      int lx = 0, ly = 0;
      label_point(g, cell, label, lx, ly);
      draw_hot_label(lx, ly, label);
    }
  }
  kit_set_colour(colour::white);
  kit_set_text_align(Align::start, Align::centre);
}

void ui_group_draw_plain(ButtonGroup& g, int x, int y) {
  lay_out(g, x, y);
  kit_rect(g.bounds.x1, g.bounds.y1, g.bounds.x2, g.bounds.y2, RectStyle::filled);
  kit_set_text_align(Align::centre, Align::centre);
  for (int row = 0; row < g.rows; ++row) {
    for (int col = 0; col < g.columns; ++col) {
      const Rect cell = cell_rect(g, col, row);
      ui_draw_bevel(cell, 1, Bevel::Raised);
      kit_move_to(cell.x1 + (g.cell_width >> 1), cell.y1 + (g.cell_height >> 1));
      const char* label = g.labels[col + row * g.columns];
      if (label[0] != '\0') kit_out_text(label);
    }
  }
  kit_set_text_align(Align::start, Align::centre);
}

// Repaints one button without touching its latch bit; leaves the fill on the board's colour and
// the drawing colour white, whatever they were before.
void ui_group_draw_button(ButtonGroup& g, int index, Press press) {
  const bool down = press == Press::Down;
  kit_set_fill(solid_fill, down ? colour::pressed : colour::panel, Backing::opaque);
  kit_set_text_align(Align::start, Align::centre);
  const Rect cell = cell_of_index(g, index);
  const char* label = g.labels[index];
  int x = 0, y = 0;
  label_point(g, cell, label, x, y);
  kit_move_to(x, y);
  kit_set_colour(colour::shadow);
  {
    const PointerHidden hidden;
    // The fill covers the old label and bevel, so it comes first.
    kit_rect(cell.x1, cell.y1, cell.x2, cell.y2, RectStyle::filled);
    draw_hot_label(x, y, label);
    ui_draw_bevel(cell, 1, down ? Bevel::Sunken : Bevel::Raised);
  }
  kit_set_fill(solid_fill, colour::board, Backing::opaque);
  kit_set_colour(colour::white);
}

void ui_group_set_latch(ButtonGroup& g, int index, bool on) {
  if (on) {
    g.latched |= 1 << index;
  } else {
    g.latched &= ~(1 << index);
  }
  ui_group_draw_button(g, index, on ? Press::Down : Press::Up);
}

bool ui_pointer_in_rect(const Rect& r) {
  return r.x1 <= mouse_x && mouse_x <= r.x2 && r.y1 <= mouse_y && mouse_y <= r.y2;
}

// Followed until the button is let go or the pointer leaves r (mouse_state yields to the host
// while nothing changes). A quit request cancels the press.
bool ui_track_pointer(const Rect& r, int mask) {
  for (;;) {
    const int buttons = mouse_state();
    if ((buttons & mask) == 0 || !ui_pointer_in_rect(r)) break;
    // Returns false even with the pointer still inside, so quitting does not set off the button.
    if (kit_quit_requested()) return false;
  }
  return ui_pointer_in_rect(r);
}

// Changes only the frame and ends raised whether or not the press counted; the latch bits are not
// looked at.
int ui_group_press_bevel(ButtonGroup& g) {
  int col = 0, row = 0;
  pointed_cell(g, col, row);
  const Rect cell = cell_rect(g, col, row);
  ui_draw_bevel(cell, 1, Bevel::Sunken);
  const bool inside = ui_track_pointer(cell, left_button);
  ui_draw_bevel(cell, 1, Bevel::Raised);
  return inside ? col + row * g.columns : -1;
}

// Let go inside, the button stays drawn down, and raising it is left to the caller; a latched
// button is already down and is not repainted either way.
int ui_group_press(ButtonGroup& g) {
  int col = 0, row = 0;
  pointed_cell(g, col, row);
  const Rect cell = cell_rect(g, col, row);
  const int i = col + row * g.columns;
  const bool latched = ((g.latched >> i) & 1) != 0;
  if (!latched) ui_group_draw_button(g, i, Press::Down);
  const bool inside = ui_track_pointer(cell, left_button);
  if (!latched && !inside) ui_group_draw_button(g, i, Press::Up);
  return inside ? i : -1;
}
