#include "rules/level.h"

#include "rules/report.h"
#include "rules/state.h"

namespace {

// 5 x level Grindles plus the player stop fitting on the 650 squares at level 130. From there
// on every level is a full board: 645 Grindles leave five empty squares, one for the player
// and at least four for a Teleport, so no random search can run without an end.
constexpr int max_grindles = board_squares - 5;
constexpr int grindles_per_level = 5;
constexpr int bonus_per_level = 100;

int grindles_for_level(int level) {
  const int wanted = grindles_per_level * level;
  return wanted < max_grindles ? wanted : max_grindles;
}

void empty_the_board() {
  rules_report().level_clearing();
  rules_report().square(game.player_x, game.player_y, Picture::Empty);
  for (int x = 0; x < board_columns; ++x) {
    for (int y = 0; y < board_rows; ++y) {
      if (board_cell_at(x, y) != Cell::Empty) rules_report().square(x, y, Picture::Empty);
    }
  }
  for (Cell& cell : board.cells) cell = Cell::Empty;
}

}  // namespace

void level_start() {
  // Not in 16 bits: 100 x level outgrows them at level 328, which the capped boards make
  // reachable, and a bonus that turned negative there would take points away.
  state_add_points(int64_t{bonus_per_level} * game.level);
  ++game.level;
  ++game.sonic_count;
  game.first_teleport = true;
  game.mode = Mode::Normal;
  rules_report().status(StatusField::Level);
  rules_report().status(StatusField::Sonic);
  rules_report().status(StatusField::Score);

  empty_the_board();
  game.grindles_left = grindles_for_level(game.level);
  random_draws_begin();
  for (int i = 0; i < game.grindles_left; ++i) {
    int x = 0, y = 0;
    random_empty_square(x, y);
    board_cell_at(x, y) = Cell::Grindle;
  }
  random_empty_square(game.player_x, game.player_y);
  game.prev_x = game.player_x;
  game.prev_y = game.player_y;
  rules_report().level_ready();
}

void level_end() {
  if (game.mode == Mode::LastStand) {
    game.mode = Mode::Normal;
    rules_report().aid_released(Aid::LastStand);
  } else if (game.mode == Mode::OneToOne) {
    game.mode = Mode::Normal;
    rules_report().aid_released(Aid::OneToOne);
  }
  // The next level brings a Screwdriver, so the empty-handed latch lets go.
  if (game.sonic_count == 0) rules_report().sonic_latched(false);
  // A level finished without a Teleport earns one more.
  if (game.first_teleport) ++game.sonic_count;
}
