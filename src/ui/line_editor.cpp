/*
 * Edits one line of text in a private buffer, redrawing only what a key changes. ui_edit_line
 * copies the caller's text in, feeds keys to apply_key until something ends the entry, and copies
 * the result back. The drawing helpers take their positions from the shared Editor, so the cursor
 * must be hidden before index or insert changes and shown again afterwards.
 */
#include "ui/line_editor.h"

#include <cstdlib>
#include <cstring>

#include "input/keyboard.h"
#include "input/keys.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "ui/pointer.h"
#include "ui/vocabulary.h"

namespace {

// Between keys 0 <= index <= length <= max_len holds, and work[length] is the terminator; work has
// room for max_len + 1 bytes.
struct Editor {
  int x, y, char_width, max_len;
  char* work;
  int length;
  int index;
  bool insert;
};

constexpr int cursor_half_height = 9;
constexpr int glyph_width = 7;  // what erasing one character clears beyond its cell's start

// One empty cell lies before the first character, leaving room for the cursor: with x 100 and
// char_width 8, character 0 is at 108 and character 2 at 124.
int cell_x(const Editor& e, int k) { return e.x + e.char_width * (k + 1); }

// Insert: a bar before the character; overwrite: a box around it.
void draw_cursor(const Editor& e, int color) {
  // One pixel left of the cell at index, so with x 100 and char_width 8 the bar for index 0 stands
  // at 107.
  const int cx = e.x + e.char_width * e.index + e.char_width - 1;
  const int y = e.y;
  kit_set_colour(color);
  kit_line(cx, y - cursor_half_height, cx, y + cursor_half_height);
  if (!e.insert) {
    const int right = cx + 8;
    kit_line(cx, y - cursor_half_height - 1, right, y - cursor_half_height - 1);
    kit_line(cx, y + cursor_half_height + 1, right, y + cursor_half_height + 1);
    kit_line(right, y - cursor_half_height, right, y + cursor_half_height);
  }
}
void show_cursor(const Editor& e) { draw_cursor(e, colour::blue); }
void hide_cursor(const Editor& e) { draw_cursor(e, colour::board); }

// Paints with the kit's current fill, which ui_edit_line sets to the board colour before the first
// key is read.
void erase(const Editor& e, int from_x, int to_x) {
  kit_rect(from_x, e.y - cursor_half_height, to_x, e.y + cursor_half_height, RectStyle::filled);
}

void draw_char(const Editor& e, int k) {
  const char one[2] = {e.work[k], '\0'};
  kit_set_colour(colour::white);
  kit_out_text_at(cell_x(e, k), e.y, one);
}

// Characters are drawn with an opaque backing and so cover the old ones. Clearing a single cell
// past the end is enough because the callers change the length by one at most.
void redraw_tail(const Editor& e, int from) {
  for (int k = from; k < e.length; ++k) draw_char(e, k);
  erase(e, cell_x(e, e.length), cell_x(e, e.length) + glyph_width - 1);
}

// cp437 bytes from the space up, without DEL and the non-breaking space.
bool printable(int key) { return key >= ' ' && key <= 254 && key != key::del_char; }

void type_char(Editor& e, char c) {
  const int i = e.index;
  if (e.insert) {
    // The count takes in the terminator: typing b at index 1 of "ac" moves two bytes, c and the
    // zero. The spare byte this needs is there because apply_key refuses characters once length
    // reaches max_len.
    std::memmove(e.work + i + 1, e.work + i, static_cast<size_t>(e.length - i + 1));
    e.work[i] = c;
    ++e.length;
    redraw_tail(e, i);
  } else {
    e.work[i] = c;
    erase(e, cell_x(e, i), cell_x(e, i) + glyph_width - 1);
    draw_char(e, i);
    // Overwriting at the end replaces the terminator, so the text grows by one and the last line
    // of this function puts a new zero behind it.
    if (i == e.length) ++e.length;
  }
  ++e.index;
  if (e.index == e.length) e.work[e.length] = '\0';
}

// Carries out one key; true when it finishes the entry.
bool apply_key(Editor& e, int k) {
  if (k == key::enter || k == key::line_feed) return true;
  // The erases below must reach the end of the text as it is still shown, after length has
  // changed.
  const int old_length = e.length;
  const bool at_start = e.index == 0;
  const bool at_end = e.index == e.length;
  switch (k) {
    case key::home:
    case key::ctrl_a:
      // A key with nothing to do returns before the cursor is touched, which saves a needless
      // redraw.
      if (at_start) return false;
      hide_cursor(e);
      e.index = 0;
      break;
    case key::left:
    case key::ctrl_b:
      if (at_start) return false;
      hide_cursor(e);
      --e.index;
      break;
    case key::right:
    case key::ctrl_f:
      if (at_end) return false;
      hide_cursor(e);
      ++e.index;
      break;
    case key::end:
    case key::ctrl_e:
      if (at_end) return false;
      hide_cursor(e);
      e.index = e.length;
      break;
    case key::backspace:
    case key::del_char:
      if (at_start) return false;
      hide_cursor(e);
      std::memmove(e.work + e.index - 1, e.work + e.index,
                   static_cast<size_t>(e.length - e.index + 1));
      --e.length;
      --e.index;
      redraw_tail(e, e.index);
      break;
    case key::del:
    case key::ctrl_d:
      if (at_end) return false;
      hide_cursor(e);
      // Starts one past the cursor, so length - index bytes already include the terminator.
      std::memmove(e.work + e.index, e.work + e.index + 1, static_cast<size_t>(e.length - e.index));
      --e.length;
      redraw_tail(e, e.index);
      break;
    case key::ctrl_end:
    case key::ctrl_k:
      if (at_end) return false;
      hide_cursor(e);
      e.work[e.index] = '\0';
      e.length = e.index;
      erase(e, cell_x(e, e.index), cell_x(e, old_length));
      break;
    case key::ctrl_home:
    case key::ctrl_w:
      if (at_start) return false;
      hide_cursor(e);
      std::memmove(e.work, e.work + e.index, static_cast<size_t>(e.length - e.index + 1));
      e.length -= e.index;
      for (int j = 0; j < e.length; ++j) draw_char(e, j);
      erase(e, cell_x(e, e.length), cell_x(e, old_length));
      e.index = 0;
      break;
    case key::escape:
      hide_cursor(e);
      e.work[0] = '\0';
      e.length = 0;
      erase(e, e.x - 4, cell_x(e, old_length));
      e.index = 0;
      break;
    case key::insert:
      // Hidden before the toggle, since the bar alone would not cover the overwrite box.
      hide_cursor(e);
      e.insert = !e.insert;
      break;
    default:
      // Other control codes and unknown extended keys would only corrupt the text.
      if (!printable(k) || e.length >= e.max_len) return false;
      hide_cursor(e);
      type_char(e, static_cast<char>(k));
      break;
  }
  show_cursor(e);
  return false;
}

}  // namespace

void ui_edit_line(int x, int y, char* text, int char_width, int max_len, const LineEdited& edited) {
  if (max_len < 0) return;
  char* work = static_cast<char*>(std::malloc(static_cast<size_t>(max_len) + 1));
  if (work == nullptr) return;
  // Copies max_len + 1 bytes whatever the text's length, so the caller's array must be at least
  // that large.
  std::memcpy(work, text, static_cast<size_t>(max_len) + 1);
  work[max_len] = '\0';
  const int length = static_cast<int>(std::strlen(work));
  Editor e{x, y, char_width, max_len, work, length, length, true};

  show_cursor(e);
  kbd_text_entry(true);
  kit_set_back_colour(colour::board);
  kit_select_font(TextFont::rom_8x16, Backing::opaque);
  kit_set_fill(solid_fill, colour::board, Backing::opaque);

  if (edited) edited(e.work, e.index);
  // The key and button queries yield when nothing changes, so this loop does not spin.
  // A quit request ends the entry where it stands, keeping what was typed.
  bool finished = false;
  while (!finished && !kit_quit_requested()) {
    if (kbd_key_waiting()) {
      finished = apply_key(e, ui_read_bios_key());
      if (!finished && edited) edited(e.work, e.index);
    }
    if (!finished && ui_left_button_down()) {
      // Waits for the release so that the click ending the entry is not still held down when the
      // caller goes on.
      ui_wait_button_released();
      finished = true;
    }
  }

  kbd_text_entry(false);
  hide_cursor(e);
  // Only the text and its terminator go back; bytes beyond them in the caller's array stay as they
  // were.
  std::memcpy(text, e.work, static_cast<size_t>(e.length) + 1);
  std::free(work);
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
}
