#include "game/main_loop.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "game/online_play.h"
#include "game/play_input.h"
#include "game/recording.h"
#include "game/unsaved_games.h"
#include "halloffame/hof_file.h"
#include "halloffame/ranking.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/pcx.h"
#include "kit/vga.h"
#include "rules/level.h"
#include "rules/report.h"
#include "rules/state.h"
#include "rules/turns.h"
#include "screens/board_render.h"
#include "screens/cards.h"
#include "screens/main_screen.h"
#include "sound/speaker.h"
#include "system/data_dir.h"
#include "system/host.h"
#include "ui/palette_anim.h"
#include "ui/pointer.h"
#include "ui/vocabulary.h"

const uint8_t program_palette[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {44, 44, 44}, {39, 0, 0},   {20, 30, 30},
    {42, 21, 0},  {34, 34, 34}, {18, 18, 18}, {0, 0, 42},   {21, 63, 21}, {47, 53, 53},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 0},  {63, 63, 63},
};

namespace {

constexpr int icon_sheet_width = 68;
constexpr int icon_sheet_height = 34;

bool icon_sheet_loaded() {
  return kit_load_pcx("icons.pcx", sheet_image) == PcxResult::loaded &&
         sheet_image.x2 - sheet_image.x1 + 1 == icon_sheet_width &&
         sheet_image.y2 - sheet_image.y1 + 1 == icon_sheet_height;
}

// The folder of the hall of fame: the one CDTMP names, else the player's data folder for an
// installed copy, else none (the current folder). An empty CDTMP counts as unset; it must
// never mean the root folder.
std::optional<std::string> hof_folder() {
  const char* dir = std::getenv("CDTMP");
  if (dir == nullptr || dir[0] == '\0') return system_player_data_dir();
  return std::string(dir);
}

Run this_run = Run::Games;

// The game just ended, counted and saved: its entry as it went into the table (before the
// save merged other copies' games in), or no entry (score 0) when it has no place or the
// table's lock kept it out (its replay then waits to be counted).
HofEntry saved_entry() {
  const std::string replay = recording_finished_path();
  if (!replay.empty()) return unsaved_games_count(replay, recording_result());
  const int place = hof_insert(game.level, game.score);
  const HofEntry entered = place != 0 ? hof.entries[place - 1] : HofEntry{};
  hof_write(game.hof_section);
  return entered;
}

// A game that scored is counted, and may earn a place.
void count_game() {
  if (game.score != 0) {
    // Saved as it ends, place or none, under the name offered: a kill later, even while the
    // name is typed, loses nothing. The name typed is saved over it.
    const HofEntry entered = saved_entry();
    if (entered.score != 0) {
      const int place_now = hof_place_of(entered);
      if (place_now != 0) screen_open_card(Card::Best, place_now);
    }
  }
  kit_set_fill(solid_fill, colour::black, Backing::opaque);
  kit_rect(side_panel.x1 + 3, side_panel.y1 + 26, side_panel.x2 - 3, side_panel.y1 + 48,
           RectStyle::filled);
  kit_set_fill(solid_fill, colour::panel, Backing::opaque);
}

}  // namespace

void game_seed_random(int value) {
  if (value != 0) {
    game.seed = static_cast<uint32_t>(value);
  } else {
    game.seed = static_cast<uint32_t>(host_calendar_seconds()) & 0xFFFFu;
  }
}

void game_play(CommandSource& source) {
  game_start();
  do {
    game_play_level(source);
  } while (state_level_goes_on(game.mode));
}

void game_play() { game_play(play_input_source()); }

namespace {

// The level under way, from its first turn to its end.
void play_level_turns(CommandSource& source) {
  if (mouse_present) mouse_show();
  turns_play(source);
  if (mouse_present) mouse_hide();
  level_end();
}

}  // namespace

void game_play_level(CommandSource& source) {
  level_start();
  play_level_turns(source);
}

void game_play_continued() {
  CommandSource& source = play_input_source();
  // Given up at the offer: the level ends without a turn.
  if (state_level_goes_on(game.mode)) {
    play_level_turns(source);
  } else {
    level_end();
  }
  while (state_level_goes_on(game.mode)) game_play_level(source);
}

int game_startup(Run run) {
  this_run = run;
  if (!kit_open_display()) return 1;
  kit_set_mode(DisplayMode::graphics);
  sound_open();
  game_seed_random(0);
  game.hof_dir = hof_folder();

  kit_identity_attributes();
  kit_set_dac_block(program_palette, 0, 16);
  kit_get_palette_entry(colour::blue, drift.red, drift.green, drift.blue);
  kit_set_palette_entry(colour::backdrop, drift.red, drift.green, drift.blue);

  mouse_reset();
  if (mouse_present) {
    mouse_set_x_range(0, screen_width - 1);
    mouse_set_y_range(0, screen_height - 1);
  }

  rules_report_set(&screen_report());
  screen_draw_main();
  if (game.quiet) ui_group_set_latch(command_group, command_button::quiet, true);

  // A picture that loaded stays in sheet_image until shut-down, used or not.
  game.icons_loaded = icon_sheet_loaded();

  kit_set_text_align(Align::centre, Align::centre);
  kit_set_back_colour(colour::panel);

  // A playback leaves the hall of fame alone, not even opening it.
  if (this_run == Run::Games) {
    hof_open(game.hof_dir ? game.hof_dir->c_str() : nullptr, "skran.hof");
    hof_read(game.hof_section);
    unsaved_games_take_up();
  }
  ui_drift_start();
  ui_discard_keys();
  return 0;
}

void game_start() {
  game.level = 0;
  game.sonic_count = 0;
  game.score = 0;
  game.score_out_of_range = false;
  game.mode = Mode::Normal;
  if (this_run == Run::Games) recording_start_game();
}

// A game that was left (Quit) is not recorded.
void game_end() {
  recording_end_game();
  if (game.mode != Mode::Quit) count_game();
  // The name typed for this game is the last one now, or the one it was offered.
  online_play_after_game(recording_finished_daily_game(), hof.last_name, game.hof_dir);
  recording_tidy();
}

void game_shutdown() {
  ui_drift_stop();
  if (this_run == Run::Games) {
    hof_write(game.hof_section);
    unsaved_games_keep();
    hof_close();
  }
  ui_discard_keys();
  sound_close();
  kit_free_image(sheet_image);
  kit_set_mode(DisplayMode::text);
}
