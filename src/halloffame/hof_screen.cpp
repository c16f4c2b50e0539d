/*
 * Draws the hall-of-fame table from hof and, when given a place, lets the player type a name into
 * that row. The whole screen is painted first; edit_line then works on its own copy of the name,
 * passing keys from read_key to apply_key until Enter, a mouse button or a quit request ends the
 * entry. The copy goes back into the table, an empty name is replaced by the last one used, and
 * the section is saved.
 */
#include "halloffame/hof_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/main_screen.h"
#include "engine/state.h"
#include "halloffame/hof_file.h"
#include "halloffame/ranking.h"
#include "platform/gfx.h"
#include "platform/poll.h"
#include "platform/services.h"
#include "ui/palette_anim.h"
#include "ui/tunes.h"
#include "ui/widgets.h"

namespace {

// With its terminator this is 31 bytes, which just fills hof.last_name and fits in the 32 bytes of
// an entry's name.
constexpr int16_t name_max = 30;

// The standard 24-character ctime text, built here so that it never depends on a locale.
void format_date(int32_t seconds, char* out, size_t size) {
  static const char* const days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t t = seconds;
  struct tm local {};
  // The weekday and month index the tables above, so both are checked first; on failure the text
  // is empty.
  if (localtime_r(&t, &local) == nullptr || local.tm_wday < 0 || local.tm_wday > 6 ||
      local.tm_mon < 0 || local.tm_mon > 11) {
    out[0] = '\0';
    return;
  }
  // The day is padded to three places, giving "Thu Jan  1 00:00:00 1970" for a one-digit day.
  std::snprintf(out, size, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[local.tm_wday],
                months[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                1900 + local.tm_year);
}

// Takes no position: hof_show uses it to carry on a line begun with draw_text_at.
void piece(int16_t color, const char* text) {
  gfx_set_color(color);
  gfx_out_text(text);
}

// work has max_len + 1 bytes and its terminator at work[length]. Between keys 0 <= index <= length
// <= max_len holds, and the cursor stands before the character at index.
struct Editor {
  int16_t x, y, char_width, max_len;
  char* work;
  int length;
  int index;
  bool insert;
};

// Text starts one cell right of x: hof_show passes left + 47 with a width of 8, so character 0
// falls on left + 55, where the table drew the name.
int16_t cell_x(const Editor& e, int k) {
  return static_cast<int16_t>(e.x + e.char_width * (k + 1));
}

// The bar stands one pixel left of the cell at index: x 100, width 8 and index 2 give 123, and the
// cell starts at 124. Overwrite mode closes it into a box.
void draw_cursor(const Editor& e, int16_t color) {
  const int16_t cx = static_cast<int16_t>(e.x + e.char_width * e.index + e.char_width - 1);
  const int16_t y = e.y;
  gfx_set_color(color);
  gfx_line(cx, static_cast<int16_t>(y - 9), cx, static_cast<int16_t>(y + 9));
  if (!e.insert) {
    const int16_t right = static_cast<int16_t>(cx + 8);
    gfx_line(cx, static_cast<int16_t>(y - 10), right, static_cast<int16_t>(y - 10));
    gfx_line(cx, static_cast<int16_t>(y + 10), right, static_cast<int16_t>(y + 10));
    gfx_line(right, static_cast<int16_t>(y - 9), right, static_cast<int16_t>(y + 9));
  }
}
void show_cursor(const Editor& e) { draw_cursor(e, 1); }
// Draws over the same shape in colour 3, so it must run while index and insert are still those the
// cursor was shown with. That is why apply_key hides before it changes either.
void hide_cursor(const Editor& e) { draw_cursor(e, 3); }

void erase(const Editor& e, int from_x, int to_x) {
  gfx_rect(static_cast<int16_t>(from_x), static_cast<int16_t>(e.y - 9), static_cast<int16_t>(to_x),
           static_cast<int16_t>(e.y + 9), 2);
}

void draw_char(const Editor& e, int k) {
  const char one[2] = {e.work[k], '\0'};
  gfx_set_color(15);
  draw_text_at(cell_x(e, k), e.y, one);
}

// Clears one cell past the new end as well: after "abcd" loses its b, c and d move to cells 1 and
// 2, and the old d in cell 3 must go.
void redraw_tail(const Editor& e, int from) {
  for (int k = from; k < e.length; ++k) draw_char(e, k);
  erase(e, cell_x(e, e.length), cell_x(e, e.length) + 6);
}

// cp437 bytes from the space up, without DEL and the non-breaking space.
bool printable(int key) { return key >= 32 && key <= 254 && key != 127; }

void type_char(Editor& e, char c) {
  const int i = e.index;
  if (e.insert) {
    // The count takes the terminator along: putting b into "ac" at index 1 moves two bytes, c and
    // the zero.
    std::memmove(e.work + i + 1, e.work + i, static_cast<size_t>(e.length - i + 1));
    e.work[i] = c;
    ++e.length;
    redraw_tail(e, i);
  } else {
    e.work[i] = c;
    erase(e, cell_x(e, i), cell_x(e, i) + 6);
    draw_char(e, i);
    // Overwriting at the end appends, so the text grows; the new character took the terminator's
    // place, which is set again below.
    if (i == e.length) ++e.length;
  }
  ++e.index;
  if (e.index == e.length) e.work[e.length] = '\0';
}

// Carries out one key; true when it finishes the entry.
bool apply_key(Editor& e, int key) {
  // Returns with the cursor still drawn; edit_line hides it after its loop.
  if (key == 13 || key == 10) return true;
  // Kept because the cases that shorten the text by several characters must erase up to where it
  // used to end.
  const int old_length = e.length;
  const bool at_start = e.index == 0;
  const bool at_end = e.index == e.length;
  switch (key) {
    case 0x4700:
    case 1:
      if (at_start) return false;
      hide_cursor(e);
      e.index = 0;
      break;
    case 0x4B00:
    case 2:
      if (at_start) return false;
      hide_cursor(e);
      --e.index;
      break;
    case 0x4D00:
    case 6:
      if (at_end) return false;
      hide_cursor(e);
      ++e.index;
      break;
    case 0x4F00:
    case 5:
      if (at_end) return false;
      hide_cursor(e);
      e.index = e.length;
      break;
    case 8:
    case 127:
      if (at_start) return false;
      hide_cursor(e);
      std::memmove(e.work + e.index - 1, e.work + e.index,
                   static_cast<size_t>(e.length - e.index + 1));
      --e.length;
      --e.index;
      redraw_tail(e, e.index);
      break;
    case 0x5300:
    case 4:
      if (at_end) return false;
      hide_cursor(e);
      // Closes the gap from the right: in "abcd" at index 1, three bytes move, c, d and the
      // terminator.
      std::memmove(e.work + e.index, e.work + e.index + 1, static_cast<size_t>(e.length - e.index));
      --e.length;
      redraw_tail(e, e.index);
      break;
    case 0x7500:
    case 11:
      if (at_end) return false;
      hide_cursor(e);
      e.work[e.index] = '\0';
      e.length = e.index;
      erase(e, cell_x(e, e.index), cell_x(e, old_length));
      break;
    case 0x7700:
    case 23:
      if (at_start) return false;
      hide_cursor(e);
      // Drops what stands before the cursor: "abcde" at index 2 becomes "cde". index is cleared
      // last, since the new length is worked out from it.
      std::memmove(e.work, e.work + e.index, static_cast<size_t>(e.length - e.index + 1));
      e.length -= e.index;
      for (int k = 0; k < e.length; ++k) draw_char(e, k);
      erase(e, cell_x(e, e.length), cell_x(e, old_length));
      e.index = 0;
      break;
    // Empties the line but does not end the entry.
    case 27:
      hide_cursor(e);
      e.work[0] = '\0';
      e.length = 0;
      erase(e, e.x - 4, cell_x(e, old_length));
      e.index = 0;
      break;
    case 0x5200:
      hide_cursor(e);
      e.insert = !e.insert;
      break;
    // Refusing a full line keeps the longer text and its terminator inside work.
    default:
      // Other control codes and unknown extended keys would only corrupt the name.
      if (!printable(key) || e.length >= e.max_len) return false;
      hide_cursor(e);
      type_char(e, static_cast<char>(key));
      break;
  }
  show_cursor(e);
  return false;
}

// A zero byte announces a second one, which is shifted up: 0 then 0x4B gives 0x4B00, so such keys
// cannot be mistaken for characters.
int read_key() {
  int key = kbd_read_key() & 0xFF;
  if (key == 0) key = (kbd_read_key() & 0xFF) << 8;
  return key;
}

}  // namespace

// text must have room for max_len + 1 bytes, since that many are read whatever its length. It
// stays unchanged when max_len is negative or memory runs out.
void edit_line(int16_t x, int16_t y, char* text, int16_t char_width, int16_t max_len) {
  if (max_len < 0) return;
  char* work = static_cast<char*>(std::malloc(static_cast<size_t>(max_len) + 1));
  if (work == nullptr) return;
  std::memcpy(work, text, static_cast<size_t>(max_len) + 1);
  // Ends the copy even if text had no terminator in that range, so strlen stays inside it.
  work[max_len] = '\0';
  const int length = static_cast<int>(std::strlen(work));
  Editor e{x, y, char_width, max_len, work, length, length, true};

  show_cursor(e);
  gfx_set_back_color(3);
  gfx_select_font(6, 0);
  gfx_set_fill(0, 3, 0);

  // The key and button queries yield when nothing changes, so this loop does not spin.
  // A quit request ends the entry where it stands, keeping what was typed.
  bool finished = false;
  while (!finished && !kit_quit_requested()) {
    if (kbd_key_waiting()) finished = apply_key(e, read_key());
    // Waits for the release, so that the caller does not go on with the button still down, unless
    // a quit is requested.
    if (!finished && mouse_present && (mouse_state() & 1)) {
      while ((mouse_state() & 1) && !kit_quit_requested()) continue;  // until released
      finished = true;
    }
  }

  hide_cursor(e);
  std::memcpy(text, e.work, static_cast<size_t>(e.length) + 1);
  std::free(work);
  gfx_select_font(6, 1);
}

void hof_show(int16_t place) {
  const int16_t x1 = board_frame.x1;
  const int16_t y1 = board_frame.y1;
  const int16_t x2 = board_frame.x2;
  const int16_t left = static_cast<int16_t>(x1 + 20);
  const int16_t heading_y = static_cast<int16_t>(y1 + 90);
  // Places run from 1 to 10; anything else only shows the table, with no entry and no save.
  if (place < 0 || place > 10) place = 0;
  char buffer[128];

  tune_cue(static_cast<int16_t>(random_below(3) + 2));
  gfx_set_text_align(1, 2);
  gfx_set_color(15);
  gfx_select_font(3, 1);
  draw_text_at(static_cast<int16_t>(left + 90), static_cast<int16_t>(y1 + 45),
               "\"For men may come and men may go,");
  draw_text_at(static_cast<int16_t>(left + 90), static_cast<int16_t>(y1 + 55),
               " But I go on forever.\"");
  gfx_set_color(8);
  draw_text_at(static_cast<int16_t>(left + 120), static_cast<int16_t>(y1 + 67),
               "- Alfred, Lord Tennyson, 1809-1892");
  draw_bevel(Rect{x1, static_cast<int16_t>(y1 + 78), static_cast<int16_t>(x2 - 1),
                  static_cast<int16_t>(y1 + 79)},
             1, 0);

  gfx_select_font(6, 1);
  gfx_set_color(4);
  draw_text_at(static_cast<int16_t>(x1 + 10), heading_y, "Place");
  draw_text_at(static_cast<int16_t>(x1 + 80), heading_y, "Name");
  draw_text_at(static_cast<int16_t>(x1 + 340), heading_y, "Level");
  draw_text_at(static_cast<int16_t>(x1 + 400), heading_y, "Points");

  gfx_set_color(8);
  for (int i = 1; i <= 10; ++i) {
    const HofEntry& entry = hof.entries[i - 1];
    // Row 1 is drawn even without points, so a fresh table shows its default name; after it the
    // first empty slot ends the list.
    if (i > 1 && entry.score == 0) break;
    const int16_t row_y = static_cast<int16_t>(heading_y + 25 * i);
    gfx_set_color(i == place ? 15 : 8);
    gfx_set_text_align(1, 2);
    std::snprintf(buffer, sizeof buffer, "%2d:", i);
    draw_text_at(left, row_y, buffer);
    draw_text_at(static_cast<int16_t>(left + 55), row_y, entry.name);
    gfx_set_text_align(4, 2);
    std::snprintf(buffer, sizeof buffer, "%d", entry.level);
    draw_text_at(static_cast<int16_t>(left + 360), row_y, buffer);
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(entry.score));
    draw_text_at(static_cast<int16_t>(left + 430), row_y, buffer);
  }

  draw_bevel(Rect{x1, static_cast<int16_t>(y1 + 360), static_cast<int16_t>(x2 - 1),
                  static_cast<int16_t>(y1 + 361)},
             1, 0);

  // The rows leave alignment 4 behind; the lines below and the characters drawn by the editor need
  // this one.
  gfx_set_text_align(1, 2);
  gfx_set_color(4);
  std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(hof.games_played));
  draw_text_at(left, static_cast<int16_t>(y1 + 380), buffer);
  piece(8, " games played since ");
  format_date(hof.created, buffer, sizeof buffer);
  piece(8, buffer);
  piece(8, ".");

  gfx_set_color(8);
  draw_text_at(left, static_cast<int16_t>(y1 + 395), "Average score is ");
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(hof.average_score));
  piece(4, buffer);
  piece(8, " points.");

  gfx_set_color(8);
  draw_text_at(left, static_cast<int16_t>(y1 + 410), "Average Highscore is ");
  std::snprintf(buffer, sizeof buffer, "%.1f", hof_average_high_score());
  piece(4, buffer);
  piece(8, " points.");

  if (place != 0) {
    // A reference into hof itself, so the typed name lands directly in the record that is saved.
    HofEntry& entry = hof.entries[place - 1];
    const int16_t row_y = static_cast<int16_t>(heading_y + 25 * place);
    flash_start();
    edit_line(static_cast<int16_t>(left + 47), row_y, entry.name, 8, name_max);
    flash_stop();
    if (entry.name[0] == '\0') {
      // Zeroing first supplies the terminator, because the copy takes at most 30 characters
      // without one.
      std::memset(entry.name, 0, sizeof entry.name);
      std::memcpy(entry.name, hof.last_name, strnlen(hof.last_name, name_max));
      gfx_set_color(15);
      draw_text_at(static_cast<int16_t>(left + 55), row_y, entry.name);
    } else {
      std::memset(hof.last_name, 0, sizeof hof.last_name);
      std::memcpy(hof.last_name, entry.name, strnlen(entry.name, name_max));
    }
    // Must follow the naming above. The save may replace hof with a table merged with another
    // copy's games, so place and entry may no longer mean this game afterwards.
    hof_write(game.hof_section);  // a game in the table is saved now, not only at quit
  }

  gfx_set_text_align(2, 2);
}
