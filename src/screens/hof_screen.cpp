#include "screens/hof_screen.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "halloffame/hof_file.h"
#include "halloffame/ranking.h"
#include "kit/gfx.h"
#include "rules/state.h"
#include "screens/main_screen.h"
#include "system/local_time.h"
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
  if (!system_local_time(t, &local) || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 ||
      local.tm_mon > 11) {
    out[0] = '\0';
    return;
  }
  std::snprintf(out, size, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[local.tm_wday],
                months[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                1900 + local.tm_year);
}

void piece(int color, const char* text) {
  kit_set_colour(color);
  kit_out_text(text);
}

constexpr int shown_entries = 10;
constexpr int row_height = 25;
constexpr int name_char_width = 8;

// The fame tunes are the last three; one of them at random.
Tune fame_tune() {
  return static_cast<Tune>(static_cast<int>(Tune::Fame1) + random_below_for_show(3));
}

}  // namespace

namespace {

void draw_motto(int left, int y1) {
  kit_set_text_align(Align::start, Align::centre);
  kit_set_colour(colour::white);
  kit_select_font(TextFont::rom_8x8, Backing::see_through);
  kit_out_text_at(left + 90, y1 + 45, "\"For men may come and men may go,");
  kit_out_text_at(left + 90, y1 + 55, " But I go on forever.\"");
  kit_set_colour(colour::shadow);
  kit_out_text_at(left + 120, y1 + 67, "- Alfred, Lord Tennyson, 1809-1892");
}

void draw_table(int left, int heading_y, int place) {
  const int x1 = board_frame.x1;
  char buffer[32];
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
  kit_set_colour(colour::red);
  kit_out_text_at(x1 + 10, heading_y, "Place");
  kit_out_text_at(x1 + 80, heading_y, "Name");
  kit_out_text_at(x1 + 340, heading_y, "Level");
  kit_out_text_at(x1 + 400, heading_y, "Points");

  kit_set_colour(colour::shadow);
  for (int i = 1; i <= shown_entries; ++i) {
    const HofEntry& entry = hof.entries[i - 1];
    if (i > 1 && entry.score == 0) break;
    const int row_y = heading_y + row_height * i;
    kit_set_colour(i == place ? colour::white : colour::shadow);
    kit_set_text_align(Align::start, Align::centre);
    std::snprintf(buffer, sizeof buffer, "%2d:", i);
    kit_out_text_at(left, row_y, buffer);
    kit_out_text_at(left + 55, row_y, entry.name);
    kit_set_text_align(Align::past_end, Align::centre);
    std::snprintf(buffer, sizeof buffer, "%d", entry.level);
    kit_out_text_at(left + 360, row_y, buffer);
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(entry.score));
    kit_out_text_at(left + 430, row_y, buffer);
  }
}

void draw_figures(int left, int y1) {
  char buffer[128];
  kit_set_text_align(Align::start, Align::centre);
  kit_set_colour(colour::red);
  std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(hof.games_played));
  kit_out_text_at(left, y1 + 380, buffer);
  piece(colour::shadow, " games played since ");
  format_date(hof.created, buffer, sizeof buffer);
  piece(colour::shadow, buffer);
  piece(colour::shadow, ".");

  kit_set_colour(colour::shadow);
  kit_out_text_at(left, y1 + 395, "Average score is ");
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(hof.average_score));
  piece(colour::red, buffer);
  piece(colour::shadow, " points.");

  kit_set_colour(colour::shadow);
  kit_out_text_at(left, y1 + 410, "Average Highscore is ");
  std::snprintf(buffer, sizeof buffer, "%.1f", hof_average_high_score());
  piece(colour::red, buffer);
  piece(colour::shadow, " points.");
}

// The new entry's name, typed over the one it got; left empty, it keeps the last name given.
void enter_name(int left, int row_y, HofEntry& entry) {
  ui_flash_start();
  ui_edit_line(left + 47, row_y, entry.name, name_char_width, name_max);
  ui_flash_stop();
  if (entry.name[0] == '\0') {
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, hof.last_name, strnlen(hof.last_name, name_max));
    kit_set_colour(colour::white);
    kit_out_text_at(left + 55, row_y, entry.name);
  } else {
    std::memset(hof.last_name, 0, sizeof hof.last_name);
    std::memcpy(hof.last_name, entry.name, strnlen(entry.name, name_max));
  }
}

}  // namespace

void screen_hof_show(int place) {
  const int x1 = board_frame.x1;
  const int y1 = board_frame.y1;
  const int x2 = board_frame.x2;
  const int left = x1 + 20;
  const int heading_y = y1 + 90;
  if (place < 0 || place > shown_entries) place = 0;

  ui_tune_cue(fame_tune());
  draw_motto(left, y1);
  ui_draw_bevel(Rect{x1, y1 + 78, x2 - 1, y1 + 79}, 1, Bevel::Sunken);
  draw_table(left, heading_y, place);
  ui_draw_bevel(Rect{x1, y1 + 360, x2 - 1, y1 + 361}, 1, Bevel::Sunken);
  draw_figures(left, y1);
  if (place != 0) {
    enter_name(left, heading_y + row_height * place, hof.entries[place - 1]);
    hof_write(game.hof_section);  // saved now, not only at quit
  }
  kit_set_text_align(Align::centre, Align::centre);
}
