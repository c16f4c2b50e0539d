#include "engine/level.h"

#include "cards/cards.h"
#include "engine/board_render.h"
#include "engine/main_screen.h"
#include "engine/state.h"
#include "halloffame/ranking.h"
#include "platform/gfx.h"
#include "ui/widgets.h"

namespace {

// 5 x level Grindles plus the player stop fitting on the 650 squares at level 130. From there
// on every level is a full board: 645 Grindles leave five empty squares, one for the player
// and at least four for a Teleport, so no random search can run without an end.
constexpr int16_t max_grindles = board_columns * board_rows - 5;

int16_t grindles_for_level(int16_t level) {
  const int32_t wanted = 5 * static_cast<int32_t>(level);
  return static_cast<int16_t>(wanted < max_grindles ? wanted : max_grindles);
}

}  // namespace

void start_level() {
  // As a 32-bit product: 100 x level only outgrows 16 bits at level 328, which the capped
  // boards make reachable, and a bonus that turns negative there would take points away.
  game.score += 100 * static_cast<int32_t>(game.level);
  game.level = static_cast<int16_t>(game.level + 1);
  game.sonic_count = static_cast<int16_t>(game.sonic_count + 1);
  game.first_teleport = 1;
  game.mode = Normal;
  show_status(0);
  show_status(2);
  show_status(1);

  gfx_set_fill(0, 3, 0);
  draw_cell(game.player_x, game.player_y, Empty, 0);
  for (int16_t x = 0; x < board_columns; ++x) {
    for (int16_t y = 0; y < board_rows; ++y) {
      if (cell_at(x, y) != Empty) draw_cell(x, y, Empty, 0);
    }
  }
  for (int16_t& cell : board.cells) cell = Empty;

  game.grindles_left = grindles_for_level(game.level);
  for (int16_t i = 0; i < game.grindles_left; ++i) {
    int16_t x = 0, y = 0;
    random_empty_square(x, y);
    cell_at(x, y) = Grindle;
  }
  random_empty_square(game.player_x, game.player_y);
  game.prev_x = game.player_x;
  game.prev_y = game.player_y;

  redraw_board();
}

void end_level() {
  if (game.mode == LastStand) {
    game.mode = Normal;
    group_draw_button(aid_group, 0, 0);
  } else if (game.mode == OneToOne) {
    game.mode = Normal;
    group_draw_button(aid_group, 1, 0);
  }
  // The next level brings a Screwdriver, so the empty-handed latch lets go.
  if (game.sonic_count == 0) group_set_latch(aid_group, 2, 0);
  if (game.first_teleport == 1) game.sonic_count = static_cast<int16_t>(game.sonic_count + 1);
}

void end_game() {
  if (game.mode == Quit) return;
  if (game.score != 0) {
    const int16_t place = hof_insert(game.level, game.score);
    if (place != 0) open_card(1, place);
  }
  gfx_set_fill(0, 0, 0);
  gfx_rect(static_cast<int16_t>(side_panel.x1 + 3), static_cast<int16_t>(side_panel.y1 + 26),
           static_cast<int16_t>(side_panel.x2 - 3), static_cast<int16_t>(side_panel.y1 + 48), 2);
  gfx_set_fill(0, 7, 0);
}
