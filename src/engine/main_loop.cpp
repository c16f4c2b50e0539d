/*
 * Sets up the display, sound, mouse and hall of fame, then runs three nested loops: games, levels
 * and turns. The value a turn leaves in game.mode decides whether another level, another game or
 * the shut-down follows. The loops run only after startup has returned 0, and shutdown then writes
 * the hall of fame before closing it.
 */
#include "engine/main_loop.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/advance.h"
#include "engine/input.h"
#include "engine/level.h"
#include "engine/main_screen.h"
#include "engine/state.h"
#include "halloffame/hof_file.h"
#include "platform/gfx.h"
#include "platform/services.h"
#include "platform/snd.h"
#include "ui/palette_anim.h"

const uint8_t program_palette[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {44, 44, 44}, {39, 0, 0},   {20, 30, 30},
    {42, 21, 0},  {34, 34, 34}, {18, 18, 18}, {0, 0, 42},   {21, 63, 21}, {47, 53, 53},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 0},  {63, 63, 63},
};

namespace {

void discard_pending_keys() {
  while (kbd_key_waiting()) kbd_read_key();
}

// The folder of the hall of fame: the one CDTMP names, else none (the current folder). An
// empty CDTMP counts as unset; it must never mean the root folder.
std::optional<std::string> hof_folder() {
  const char* dir = std::getenv("CDTMP");
  if (dir == nullptr || dir[0] == '\0') return std::nullopt;
  return std::string(dir);
}

}  // namespace

int16_t startup() {
  if (gfx_select_display(5) < 0) return 1;
  if (gfx_set_mode(1) < 0) return 1;
  if (snd_open(0) < 0) return 1;
  // Seeded before draw_main_screen, which already draws random numbers for its backdrop and the
  // pad's effect.
  seed_random(0);
  game.hof_dir = hof_folder();

  vga_identity_attributes();
  vga_set_dac_block(program_palette, 0, 16);
  gfx_get_palette_entry(1, &drift.red, &drift.green, &drift.blue);
  gfx_set_palette_entry(9, drift.red, drift.green, drift.blue);

  mouse_reset();
  if (mouse_present) {
    mouse_set_x_range(0, 639);
    mouse_set_y_range(0, 479);
  }

  // Borrows sheet_image for the pad's picture and frees it, so the icon sheet has to be loaded
  // afterwards.
  draw_main_screen();

  // A picture that loaded stays in sheet_image until shut-down, used or not.
  game.icons_loaded = 0;
  if (gfx_load_pcx(0, "icons.pcx", &sheet_image, 5) == 5 &&
      sheet_image.x2 - sheet_image.x1 + 1 == 68 && sheet_image.y2 - sheet_image.y1 + 1 == 34) {
    game.icons_loaded = 1;
  }

  gfx_set_text_align(2, 2);
  gfx_set_back_color(7);

  hof_open(game.hof_dir ? game.hof_dir->c_str() : nullptr, "skran.hof");
  hof_read(game.hof_section);
  drift_start();
  discard_pending_keys();
  return 0;
}

void start_game() {
  // start_level pays 100 x level before raising it, so from 0 the first level adds no points and
  // becomes level 1.
  game.level = 0;
  game.sonic_count = 0;
  game.score = 0;
  game.mode = Normal;
}

void shutdown() {
  drift_stop();
  hof_write(game.hof_section);
  hof_close();
  discard_pending_keys();
  snd_close(0);
  gfx_free_image(&sheet_image);
  gfx_set_mode(0);
}

int skrandel_main() {
  if (startup() != 0) return 1;
  do {
    start_game();
    // mode & 3 is 0 for Quit (0) and GameOver (4) alone; Repeat (6) gives 2 and plays on.
    do {
      start_level();
      if (mouse_present) mouse_show();
      // A nonzero read_command skips advance_grindles, so the Grindles get no move after it.
      while (read_command() == 0 && advance_grindles() == 0) {
      }
      if (mouse_present) mouse_hide();
      end_level();
    } while ((game.mode & 3) != 0);
    end_game();
  } while (game.mode == GameOver);
  shutdown();
  return 0;
}
