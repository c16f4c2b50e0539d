#include "game/main_loop.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "game/input.h"
#include "halloffame/hof_file.h"
#include "halloffame/ranking.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/vga.h"
#include "rules/advance.h"
#include "rules/level.h"
#include "rules/report.h"
#include "rules/state.h"
#include "screens/board_render.h"
#include "screens/cards.h"
#include "screens/main_screen.h"
#include "sound/speaker.h"
#include "system/data_dir.h"
#include "ui/draw.h"
#include "ui/palette_anim.h"
#include "ui/pointer.h"
#include "ui/vocabulary.h"

const uint8_t program_palette[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {44, 44, 44}, {39, 0, 0},   {20, 30, 30},
    {42, 21, 0},  {34, 34, 34}, {18, 18, 18}, {0, 0, 42},   {21, 63, 21}, {47, 53, 53},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 0},  {63, 63, 63},
};

namespace {

constexpr int16_t vga_display = 5;  // gfx_select_display: VGA 640 x 480 x 16
constexpr int16_t graphics_mode = 1;
constexpr int16_t text_mode = 0;
constexpr int16_t speaker = 0;
constexpr int icon_sheet_width = 68;
constexpr int icon_sheet_height = 34;

bool icon_sheet_loaded() {
  return gfx_load_pcx(0, "icons.pcx", &sheet_image, vga_display) == vga_display &&
         sheet_image.x2 - sheet_image.x1 + 1 == icon_sheet_width &&
         sheet_image.y2 - sheet_image.y1 + 1 == icon_sheet_height;
}

void play_level() {
  start_level();
  if (mouse_present) mouse_show();
  while (!read_command() && !advance_grindles()) {
  }
  if (mouse_present) mouse_hide();
  end_level();
}

// The folder of the hall of fame: the one CDTMP names, else the player's data folder for an
// installed copy, else none (the current folder). An empty CDTMP counts as unset; it must
// never mean the root folder.
std::optional<std::string> hof_folder() {
  const char* dir = std::getenv("CDTMP");
  if (dir == nullptr || dir[0] == '\0') return system_player_data_dir();
  return std::string(dir);
}

}  // namespace

int game_startup() {
  if (gfx_select_display(vga_display) < 0) return 1;
  if (gfx_set_mode(graphics_mode) < 0) return 1;
  if (snd_open(speaker) < 0) return 1;
  seed_random(0);
  game.hof_dir = hof_folder();

  vga_identity_attributes();
  vga_set_dac_block(program_palette, 0, 16);
  gfx_get_palette_entry(colour::blue, &drift.red, &drift.green, &drift.blue);
  gfx_set_palette_entry(colour::backdrop, drift.red, drift.green, drift.blue);

  mouse_reset();
  if (mouse_present) {
    mouse_set_x_range(0, screen_width - 1);
    mouse_set_y_range(0, screen_height - 1);
  }

  set_report(&screen_report());
  draw_main_screen();

  // A picture that loaded stays in sheet_image until shut-down, used or not.
  game.icons_loaded = icon_sheet_loaded();

  gfx_set_text_align(align::centre, align::centre);
  gfx_set_back_color(colour::panel);

  hof_open(game.hof_dir ? game.hof_dir->c_str() : nullptr, "skran.hof");
  hof_read(static_cast<int16_t>(game.hof_section));
  drift_start();
  discard_keys();
  return 0;
}

void start_game() {
  game.level = 0;
  game.sonic_count = 0;
  game.score = 0;
  game.mode = Mode::Normal;
}

// A game that was left (Quit) is not recorded; one that scored may earn a place.
void end_game() {
  if (game.mode == Mode::Quit) return;
  if (game.score != 0) {
    const int place = hof_insert(game.level, game.score);
    if (place != 0) open_card(Card::Best, place);
  }
  gfx_set_fill(fill::solid, colour::black, fill::opaque);
  fill_box(side_panel.x1 + 3, side_panel.y1 + 26, side_panel.x2 - 3, side_panel.y1 + 48);
  gfx_set_fill(fill::solid, colour::panel, fill::opaque);
}

void game_shutdown() {
  drift_stop();
  hof_write(static_cast<int16_t>(game.hof_section));
  hof_close();
  discard_keys();
  snd_close(speaker);
  gfx_free_image(&sheet_image);
  gfx_set_mode(text_mode);
}

int skrandel_main() {
  if (game_startup() != 0) return 1;
  do {
    start_game();
    do {
      play_level();
    } while (level_goes_on(game.mode));
    end_game();
  } while (game.mode == Mode::GameOver);
  game_shutdown();
  return 0;
}
