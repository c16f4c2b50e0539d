/*
 * Draws the Best card's table over the board, takes in a new entry's name and saves the table. The
 * same contents can also be had as plain text for a host that lays out the card itself. Both forms
 * read the shared hof table through rows_shown and figures, so they show the same rows and the
 * same numbers. Drawing and typing are separate steps that work out their positions from the same
 * layout: screen_hof_draw comes first, then screen_hof_enter_name writes over the row it drew.
 */
#include "screens/hof_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "halloffame/hof_file.h"
#include "halloffame/ranking.h"
#include "kit/cp437.h"
#include "kit/gfx.h"
#include "rules/state.h"
#include "screens/card_parts.h"
#include "screens/cards.h"
#include "screens/main_screen.h"
#include "system/host.h"
#include "system/local_time.h"
#include "system/utf8.h"
#include "ui/line_editor.h"
#include "ui/palette_anim.h"
#include "ui/tunes.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"

namespace {

constexpr int name_max = 30;

// The standard 24-character ctime text, built here so that it never depends on a locale.
void format_date(int32_t seconds, char* out, size_t size) {
  static const char* const days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t t = seconds;
  struct tm local {};
  // A failed conversion, or a weekday or month outside its table, gives an empty text, so the name
  // tables are not read past their ends.
  if (!system_local_time(t, &local) || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 ||
      local.tm_mon > 11) {
    out[0] = '\0';
    return;
  }
  // The day is padded to three places and the clock's parts to two digits, which keeps the length
  // fixed: the 5th of March 1994 at 9:07:03 gives "Sat Mar  5 09:07:03 1994".
  std::snprintf(out, size, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[local.tm_wday],
                months[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                1900 + local.tm_year);
}

constexpr int shown_entries = 10;
constexpr int row_height = 25;
constexpr int name_char_width = 8;

// The fame tunes are the last three; one of them at random.
Tune fame_tune() {
  // Adds 0, 1 or 2 to Fame1, so the three fame tunes must keep consecutive values in Tune.
  return static_cast<Tune>(static_cast<int>(Tune::Fame1) + random_below_for_show(3));
}

}  // namespace

namespace {

constexpr const char* motto_lines[2] = {"\"For men may come and men may go,",
                                        " But I go on forever.\""};
constexpr const char* motto_author = "- Alfred, Lord Tennyson, 1809-1892";
constexpr const char* table_headings[4] = {"Place", "Name", "Level", "Points"};

void draw_motto(int left, int y1) {
  kit_set_text_align(Align::start, Align::centre);
  kit_set_colour(colour::white);
  kit_select_font(TextFont::rom_8x8, Backing::see_through);
  kit_out_text_at(left + 90, y1 + 45, motto_lines[0]);
  kit_out_text_at(left + 90, y1 + 55, motto_lines[1]);
  kit_set_colour(colour::shadow);
  kit_out_text_at(left + 120, y1 + 67, motto_author);
}

// The rows the table shows: the first always, the others while they hold points.
int rows_shown() {
  // Counting stops at the first score of 0, so the table must have no gaps: scores of 900, 400, 0
  // and 300 would show two rows. Row 1 is shown even without points, so that the table is not
  // bare.
  int rows = 1;
  while (rows < shown_entries && hof.entries[rows].score != 0) ++rows;
  return rows;
}

// place is 1-based and 0 matches no row. The headings are drawn with the alignment that draw_motto
// left, so the motto has to come first.
void draw_table(int left, int heading_y, int place) {
  const int x1 = board_frame.x1;
  char buffer[32];
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
  kit_set_colour(colour::red);
  kit_out_text_at(x1 + 10, heading_y, table_headings[0]);
  kit_out_text_at(x1 + 80, heading_y, table_headings[1]);
  kit_out_text_at(x1 + 340, heading_y, table_headings[2]);
  kit_out_text_at(x1 + 400, heading_y, table_headings[3]);

  kit_set_colour(colour::shadow);
  const int rows = rows_shown();
  for (int i = 1; i <= rows; ++i) {
    const HofEntry& entry = hof.entries[i - 1];
    // Row 1 lies 25 pixels below the headings and row 10 lies 250 below, at y1 + 340, just clear
    // of the rule at y1 + 360.
    const int row_y = heading_y + row_height * i;
    kit_set_colour(i == place ? colour::white : colour::shadow);
    kit_set_text_align(Align::start, Align::centre);
    std::snprintf(buffer, sizeof buffer, "%2d:", i);
    kit_out_text_at(left, row_y, buffer);
    kit_out_text_at(left + 55, row_y, entry.name);
    // Level and points are placed by their right ends so that their digits line up; the next row
    // sets the alignment back for its place and name.
    kit_set_text_align(Align::past_end, Align::centre);
    std::snprintf(buffer, sizeof buffer, "%d", entry.level);
    kit_out_text_at(left + 360, row_y, buffer);
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(entry.score));
    kit_out_text_at(left + 430, row_y, buffer);
  }
}

// The statistics below the table, their figures in red among plain words.
constexpr size_t figure_size = 128;  // room for any float's digits
// Owns the texts that the figure lines point to, so it must live as long as those lines are in
// use.
struct Figures {
  char games[figure_size];
  char since[figure_size];
  char average[figure_size];
  char average_high[figure_size];
};

Figures figures() {
  Figures f{};
  std::snprintf(f.games, sizeof f.games, "%ld", static_cast<long>(hof.games_played));
  format_date(hof.created, f.since, sizeof f.since);
  std::snprintf(f.average, sizeof f.average, "%.1f", static_cast<double>(hof.average_score));
  std::snprintf(f.average_high, sizeof f.average_high, "%.1f", hof_average_high_score());
  return f;
}

constexpr int figure_lines = 3;
constexpr int pieces_a_line = 4;
// count is the number of pieces in use; the lines with three leave the fourth empty.
struct FigureLine {
  Piece pieces[pieces_a_line];
  int count;
};

// Each line as its pieces; they point into f.
std::array<FigureLine, figure_lines> figure_lines_of(const Figures& f) {
  return {{
      {{{f.games, colour::red},
        {" games played since ", colour::shadow},
        {f.since, colour::shadow},
        {".", colour::shadow}},
       4},
      {{{"Average score is ", colour::shadow},
        {f.average, colour::red},
        {" points.", colour::shadow}},
       3},
      {{{"Average Highscore is ", colour::shadow},
        {f.average_high, colour::red},
        {" points.", colour::shadow}},
       3},
  }};
}

constexpr int figures_top = 380;
constexpr int figure_line_height = 15;

void draw_figures(int left, int y1) {
  // Kept in a local because the pieces hold pointers into it: passing figures() straight to
  // figure_lines_of would leave them pointing at a destroyed temporary.
  const Figures f = figures();
  kit_set_text_align(Align::start, Align::centre);
  int y = y1 + figures_top;
  for (const FigureLine& line : figure_lines_of(f)) {
    screen_draw_pieces(left, y, line.pieces, line.count);
    y += figure_line_height;
  }
}

// The new entry's name, typed over the one it got; left empty, it keeps the last name given.
void enter_name(int left, int row_y, HofEntry& entry, const LineEdited& typed) {
  ui_flash_start();
  // The editor starts at left + 47, one 8-pixel character before the name column at left + 55. It
  // works directly on the entry's own buffer.
  ui_edit_line(left + 47, row_y, entry.name, name_char_width, name_max, typed);
  ui_flash_stop();
  if (entry.name[0] == '\0') {
    // The copy carries no closing zero, so the whole field is cleared first and at most 30
    // characters are taken. The name is then drawn here because the typed field was left empty.
    // hof.last_name itself stays as it was.
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, hof.last_name, strnlen(hof.last_name, name_max));
    kit_set_colour(colour::white);
    kit_out_text_at(left + 55, row_y, entry.name);
  } else {
    // A name that was typed becomes the one offered to the next entry left empty.
    std::memset(hof.last_name, 0, sizeof hof.last_name);
    std::memcpy(hof.last_name, entry.name, strnlen(entry.name, name_max));
  }
}

struct Layout {
  int left;
  int heading_y;
};

Layout layout() {
  const int x1 = board_frame.x1;
  return Layout{x1 + 20, board_frame.y1 + 90};
}

// Any place outside the table becomes 0, for none: -1 and 11 both do. The drawing then marks no
// row, and nothing is typed or saved.
int place_or_none(int place) { return place < 0 || place > shown_entries ? 0 : place; }

// --- the card's words ----------------------------------------------------------------------

void append_cp437(std::string& out, const char* text, size_t length) {
  // Stops at length or at a zero, whichever comes first. The cast keeps bytes from 0x80 up from
  // turning negative before they are looked up.
  for (size_t i = 0; i < length && text[i] != '\0'; ++i)
    utf8_append(out, kit_cp437_to_unicode(static_cast<uint8_t>(text[i])));
}

// A name as the table draws it: up to its end, which a name read from a file may put one
// character past what can be typed.
void append_name(std::string& out, const char* name, int caret) {
  const size_t length = strnlen(name, sizeof HofEntry::name - 1);
  // A negative caret means that nobody is typing in this name, so no caret mark is put in.
  if (caret < 0) {
    append_cp437(out, name, length);
    return;
  }
  // A caret beyond the text is brought back to its end: 7 in "Anna" becomes 4, and the mark
  // follows the last letter.
  const size_t at = std::min(static_cast<size_t>(caret), length);
  append_cp437(out, name, at);
  utf8_append(out, card_text_caret);
  append_cp437(out, name + at, length - at);
}

void append_line(std::string& out, const char* text) {
  // Leading spaces, such as the one that shifts the motto's second line on the screen, are dropped
  // where the host does the layout.
  const size_t from = std::strspn(text, " ");
  out += '\n';
  out += text + from;
}

void append_table(std::string& out, int place, const char* typed, int caret) {
  out += '\n';
  for (int c = 0; c < 4; ++c) {
    if (c > 0) out += card_text_cell_break;
    out += table_headings[c];
  }
  const int rows = rows_shown();
  for (int i = 1; i <= rows; ++i) {
    const HofEntry& entry = hof.entries[i - 1];
    // While a name is being typed its row shows the typed text in place of the stored one; the
    // other rows are unaffected.
    const bool typing = i == place && typed != nullptr;
    char cells[64];
    std::snprintf(cells, sizeof cells, "\n%d", i);
    out += cells;
    out += card_text_cell_break;
    append_name(out, typing ? typed : entry.name, typing ? caret : -1);
    std::snprintf(cells, sizeof cells, "%c%d%c%ld", card_text_cell_break, entry.level,
                  card_text_cell_break, static_cast<long>(entry.score));
    out += cells;
  }
}

void append_figures(std::string& out) {
  const Figures f = figures();
  for (const FigureLine& line : figure_lines_of(f)) {
    out += '\n';
    for (int i = 0; i < line.count; ++i) out += line.pieces[i].text;
  }
}

}  // namespace

// The title comes first and every later part begins with its own line break, so the text does not
// end in an empty line.
std::string screen_hof_words(int place, const char* typed, int caret) {
  place = place_or_none(place);
  std::string words = card_titles[static_cast<int>(Card::Best)];
  for (const char* line : motto_lines) append_line(words, line);
  append_line(words, motto_author);
  append_table(words, place, typed, caret);
  append_figures(words);
  return words;
}

void screen_hof_draw(int place) {
  const Layout at = layout();
  const int x1 = board_frame.x1;
  const int y1 = board_frame.y1;
  const int x2 = board_frame.x2;
  ui_tune_cue(fame_tune());
  draw_motto(at.left, y1);
  ui_draw_bevel(Rect{x1, y1 + 78, x2 - 1, y1 + 79}, 1, Bevel::Sunken);
  draw_table(at.left, at.heading_y, place_or_none(place));
  ui_draw_bevel(Rect{x1, y1 + 360, x2 - 1, y1 + 361}, 1, Bevel::Sunken);
  draw_figures(at.left, y1);
  kit_set_text_align(Align::centre, Align::centre);
}

void screen_hof_enter_name(int place, const LineEdited& typed) {
  place = place_or_none(place);
  // Without a new entry there is nothing to type, and the table is not written either.
  if (place == 0) return;
  const Layout at = layout();
  kit_set_text_align(Align::start, Align::centre);
  // The entry is passed by reference into hof, so the name is already in the table when hof_write
  // saves it.
  enter_name(at.left, at.heading_y + row_height * place, hof.entries[place - 1], typed);
  hof_write(game.hof_section);  // saved now, not only at quit
  kit_set_text_align(Align::centre, Align::centre);
}

void screen_hof_show(int place) {
  screen_hof_draw(place);
  screen_hof_enter_name(place);
}
