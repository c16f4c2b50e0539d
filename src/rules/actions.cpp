/*
 * Plays the player's part of a turn straight on the shared game state and board. A walk only
 * changes the player's coordinates, leaving the drawing to others, while heaps, blasts and
 * teleports report their squares as they change them. game.mode ties the actions together: it
 * decides whether a heap may be pushed, what a kill scores and whether a turn needs a command at
 * all.
 */
#include "rules/actions.h"

#include "rules/advance.h"
#include "rules/report.h"
#include "rules/state.h"

namespace {

bool step(int dx, int dy) {
  const int tx = game.player_x + dx;
  const int ty = game.player_y + dy;
  if (!board_contains(tx, ty)) return false;
  if (board_cell_at(tx, ty) == Cell::Heap)
    action_push_heap(tx, ty, game.player_x + 2 * dx, game.player_y + 2 * dy);
  // Read again after the push: a heap that moved has left this square Empty, while a blocked one
  // still fills it and the step is refused.
  if (board_cell_at(tx, ty) != Cell::Empty) return false;
  game.player_x = tx;
  game.player_y = ty;
  return true;
}

struct Offset {
  int dx, dy;
};
constexpr Offset neighbour_order[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                       {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

Picture picture_of(Cell cell) {
  switch (cell) {
    case Cell::Heap:
      return Picture::Heap;
    case Cell::Grindle:
      return Picture::Grindle;
    default:
      return Picture::Empty;
  }
}

}  // namespace

bool action_step_up_left() { return step(-1, -1); }
bool action_step_up() { return step(0, -1); }
bool action_step_up_right() { return step(1, -1); }
bool action_step_left() { return step(-1, 0); }
bool action_stay() { return true; }
bool action_step_right() { return step(1, 0); }
bool action_step_down_left() { return step(-1, 1); }
bool action_step_down() { return step(0, 1); }
bool action_step_down_right() { return step(1, 1); }

bool action_stop_repeat_beside_grindle() {
  // A repeat that met a heap is already back in Normal here, so its position is left alone.
  if (game.mode != Mode::Repeat || !board_grindle_beside_player()) return false;
  game.player_x = game.prev_x;
  game.player_y = game.prev_y;
  game.mode = Mode::Normal;
  return true;
}

bool action_aid_takes_turn() {
  // Last Stand goes on even with a Grindle next to the player; a capture or level_end ends it.
  if (game.mode == Mode::LastStand) return true;
  if (game.mode != Mode::OneToOne) return false;
  if (!board_grindle_beside_player()) return true;
  game.mode = Mode::Normal;
  rules_report().aid_released(Aid::OneToOne);
  return false;
}

void action_push_heap(int tx, int ty, int bx, int by) {
  if (game.mode == Mode::Repeat) {
    game.mode = Mode::Normal;  // a running repeat stops at a heap
    return;
  }
  // Only one heap moves at a time: the edge, a second heap or a Grindle beyond it blocks the push.
  if (board_contains(bx, by) && board_cell_at(bx, by) == Cell::Empty) {
    board_cell_at(tx, ty) = Cell::Empty;
    board_cell_at(bx, by) = Cell::Heap;
    rules_report().square(bx, by, Picture::Heap);
  }
}

void action_sonic_blast() {
  const int px = game.player_x;
  const int py = game.player_y;
  int kills = 0;
  for (const Offset& d : neighbour_order) {
    const int x = px + d.dx;
    const int y = py + d.dy;
    if (!board_contains(x, y)) continue;
    if (board_cell_at(x, y) == Cell::Grindle) {
      board_cell_at(x, y) = Cell::Empty;
      ++kills;
    }
    rules_report().square(x, y, Picture::PlayerHit);
  }
  // Without kills nothing is scored, since advance_score_kills would report points even for none.
  if (kills != 0) {
    // The mode sets the price of a kill, so it is borrowed for the call: three kills give 60
    // points even during a repeat, which otherwise scores nothing.
    const Mode saved = game.mode;
    game.mode = Mode::SonicBlast;
    advance_score_kills(kills);
    game.mode = saved;
  }
  rules_report().blast_shown();
  // Drawn from the board after the kills, so destroyed Grindles come back as empty squares and
  // heaps reappear unharmed.
  for (const Offset& d : neighbour_order) {
    const int x = px + d.dx;
    const int y = py + d.dy;
    if (board_contains(x, y)) rules_report().square(x, y, picture_of(board_cell_at(x, y)));
  }
}

bool action_last_stand() {
  game.mode = Mode::LastStand;
  return true;
}

bool action_one_to_one() {
  if (board_grindle_beside_player()) {
    rules_report().aid_released(Aid::OneToOne);
    return false;
  }
  game.mode = Mode::OneToOne;
  return true;
}

bool action_sonic() {
  if (game.sonic_count == 0) return false;
  --game.sonic_count;
  rules_report().status(StatusField::Sonic);
  action_sonic_blast();
  if (game.sonic_count > 0) {
    rules_report().aid_released(Aid::Sonic);
  } else {
    rules_report().sonic_latched(true);  // stays down while no Screwdriver is left
  }
  return true;
}

bool action_teleport() {
  // Marked so that the search cannot land on the square being left.
  board_cell_at(game.player_x, game.player_y) = Cell::Grindle;
  random_draws_begin();
  // The landing square goes into prev_x and prev_y, keeping the player's old position for the
  // steps below.
  random_empty_square(game.prev_x, game.prev_y);
  board_cell_at(game.player_x, game.player_y) = Cell::Empty;
  // The level's first Teleport blasts twice without using up sonic_count: here around the square
  // being left, and again around the landing square once the player has moved.
  if (game.first_teleport) action_sonic_blast();
  rules_report().square(game.player_x, game.player_y, Picture::Empty);
  game.player_x = game.prev_x;
  game.player_y = game.prev_y;
  rules_report().square(game.player_x, game.player_y, Picture::Player);
  if (game.first_teleport) {
    action_sonic_blast();
    game.first_teleport = false;
  }
  rules_report().aid_released(Aid::Teleport);
  return true;
}
