// Bevelled frames and the push-button groups of the side panel.
#pragma once

struct Rect {
  int x1, y1, x2, y2;  // both corners included
};

struct ButtonGroup {
  Rect bounds;  // x1 of -1: not laid out yet
  int columns;
  int rows;
  int cell_width;
  int cell_height;
  int latched;  // one bit per button held down by the game
  const char* const* labels;
};

extern ButtonGroup command_group;
extern ButtonGroup caption_group;
extern ButtonGroup aid_group;
extern ButtonGroup pad_group;

// The buttons of the command group, in their order.
namespace command_button {
constexpr int about = 0, exit = 1, best = 2, new_game = 3, card = 4, quiet = 5;
}

enum class Bevel { Sunken = 0, Raised = 1 };
enum class Press { Up = 0, Down = 1 };

void ui_draw_bevel(const Rect& r, int width, Bevel bevel);
void ui_group_draw(ButtonGroup& g, int x, int y);
void ui_group_draw_plain(ButtonGroup& g, int x, int y);
void ui_group_draw_button(ButtonGroup& g, int index, Press press);
void ui_group_set_latch(ButtonGroup& g, int index, bool on);
bool ui_pointer_in_rect(const Rect& r);
// Follows the pointer while the buttons of mask are held; true when it ends inside r.
bool ui_track_pointer(const Rect& r, int mask);
int ui_group_press(ButtonGroup& g);  // the button pressed and let go on, or -1
int ui_group_press_bevel(ButtonGroup& g);
