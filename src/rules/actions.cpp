/*
 * Carries out the player's commands on the shared game and board, and tells the report what to
 * show. The result of a command says whether it used the turn; false lets the player choose again
 * before the Grindles move. The aids work through game.mode, which aid_takes_turn reads at the
 * start of later turns. The Teleport borrows the Sonic's blast and calls draws_begin, where a
 * playback can set the sequence.
 */
#include "rules/actions.h"

#include "rules/advance.h"
#include "rules/report.h"
#include "rules/state.h"

namespace {

bool step(int dx, int dy) {
  const int tx = game.player_x + dx;
  const int ty = game.player_y + dy;
  if (!on_board(tx, ty)) return false;
  // The heap goes one square further the same way: from (5,5) a step right pushes a heap at (6,5)
  // to (7,5).
  if (cell_at(tx, ty) == Cell::Heap)
    push_heap(tx, ty, game.player_x + 2 * dx, game.player_y + 2 * dy);
  // Read again after the push: a heap that could not move still fills the square, and the step
  // fails without using the turn.
  if (cell_at(tx, ty) != Cell::Empty) return false;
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

bool step_up_left() { return step(-1, -1); }
bool step_up() { return step(0, -1); }
bool step_up_right() { return step(1, -1); }
bool step_left() { return step(-1, 0); }
bool stay() { return true; }
bool step_right() { return step(1, 0); }
bool step_down_left() { return step(-1, 1); }
bool step_down() { return step(0, 1); }
bool step_down_right() { return step(1, 1); }

bool stop_repeat_beside_grindle() {
  // Beside a Grindle a repeated step is taken back to where the turn began, and the caller treats
  // it as not used.
  if (game.mode != Mode::Repeat || !grindle_adjacent()) return false;
  game.player_x = game.prev_x;
  game.player_y = game.prev_y;
  game.mode = Mode::Normal;
  return true;
}

bool aid_takes_turn() {
  if (game.mode == Mode::LastStand) return true;
  if (game.mode != Mode::OneToOne) return false;
  // The aid goes on taking turns until a Grindle is adjacent, then gives the choice back to the
  // player.
  if (!grindle_adjacent()) return true;
  game.mode = Mode::Normal;
  report().aid_released(Aid::OneToOne);
  return false;
}

void push_heap(int tx, int ty, int bx, int by) {
  // The heap stays put, so the step that called this fails too. With the mode back to Normal, a
  // new step can push it.
  if (game.mode == Mode::Repeat) {
    game.mode = Mode::Normal;  // a running repeat stops at a heap
    return;
  }
  if (on_board(bx, by) && cell_at(bx, by) == Cell::Empty) {
    cell_at(tx, ty) = Cell::Empty;
    cell_at(bx, by) = Cell::Heap;
    report().square(bx, by, Picture::Heap);
  }
}

void sonic_blast() {
  const int px = game.player_x;
  const int py = game.player_y;
  int kills = 0;
  for (const Offset& d : neighbour_order) {
    const int x = px + d.dx;
    const int y = py + d.dy;
    if (!on_board(x, y)) continue;
    if (cell_at(x, y) == Cell::Grindle) {
      cell_at(x, y) = Cell::Empty;
      ++kills;
    }
    report().square(x, y, Picture::PlayerHit);
  }
  if (kills != 0) {
    // score_kills runs with the mode set to SonicBlast; the earlier mode is put back because the
    // turn goes on in it.
    const Mode saved = game.mode;
    game.mode = Mode::SonicBlast;
    score_kills(kills);
    game.mode = saved;
  }
  report().blast_shown();
  // A second pass draws the squares from the board again, since the hit picture was also put on
  // squares that held no Grindle.
  for (const Offset& d : neighbour_order) {
    const int x = px + d.dx;
    const int y = py + d.dy;
    if (on_board(x, y)) report().square(x, y, picture_of(cell_at(x, y)));
  }
}

bool cmd_last_stand() {
  game.mode = Mode::LastStand;
  return true;
}

bool cmd_one_to_one() {
  if (grindle_adjacent()) {
    report().aid_released(Aid::OneToOne);
    return false;
  }
  game.mode = Mode::OneToOne;
  return true;
}

bool cmd_sonic() {
  // With none left the command does nothing and the turn is not used.
  if (game.sonic_count == 0) return false;
  --game.sonic_count;
  report().status(StatusField::Sonic);
  sonic_blast();
  if (game.sonic_count > 0) {
    report().aid_released(Aid::Sonic);
  } else {
    report().sonic_latched(true);  // stays down while no Screwdriver is left
  }
  return true;
}

bool cmd_teleport() {
  // Marked so that the search cannot land on the square being left.
  cell_at(game.player_x, game.player_y) = Cell::Grindle;
  // Must come before the search, because a playback moves game.seed here to where the landing was
  // drawn from.
  draws_begin();
  // prev_x and prev_y hold the landing square for now; the player's own position stays, so the
  // first blast below is still around the square being left.
  random_empty_square(game.prev_x, game.prev_y);
  cell_at(game.player_x, game.player_y) = Cell::Empty;
  // The first Teleport blasts around both squares, without taking from sonic_count. The flag is
  // cleared after the second blast, as both depend on it.
  if (game.first_teleport) sonic_blast();
  report().square(game.player_x, game.player_y, Picture::Empty);
  game.player_x = game.prev_x;
  game.player_y = game.prev_y;
  report().square(game.player_x, game.player_y, Picture::Player);
  if (game.first_teleport) {
    sonic_blast();
    game.first_teleport = false;
  }
  report().aid_released(Aid::Teleport);
  return true;
}
