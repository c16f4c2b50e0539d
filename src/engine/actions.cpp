/*
 * Carries out the player's steps and aids on the shared game state. The eight directions go
 * through step, which changes the player's coordinates and leaves the drawing of the piece to
 * read_command, where they are compared with prev_x and prev_y. Teleporting draws its own two
 * squares and leaves both pairs equal, so nothing is drawn twice. Kills by a blast go through
 * score_kills, which also lowers the number of Grindles left.
 */
#include "engine/actions.h"

#include "engine/advance.h"
#include "engine/board_render.h"
#include "engine/state.h"
#include "platform/gfx.h"
#include "ui/widgets.h"

namespace {

int16_t step(int16_t dx, int16_t dy) {
  const int16_t tx = static_cast<int16_t>(game.player_x + dx);
  const int16_t ty = static_cast<int16_t>(game.player_y + dy);
  if (!on_board(tx, ty)) return 0;
  if (cell_at(tx, ty) == Heap) {
    push_heap(tx, ty, static_cast<int16_t>(game.player_x + 2 * dx),
              static_cast<int16_t>(game.player_y + 2 * dy));
  }
  // Looks at the square again after the push: a heap that moved has left it empty and the player
  // follows, while one that is stuck still fills it and the step uses no turn.
  if (cell_at(tx, ty) != Empty) return 0;
  game.player_x = tx;
  game.player_y = ty;
  return 1;
}

constexpr int8_t neighbour_order[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                          {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

}  // namespace

int16_t step_up_left() { return step(-1, -1); }
int16_t step_up() { return step(0, -1); }
int16_t step_up_right() { return step(1, -1); }
int16_t step_left() { return step(-1, 0); }
int16_t stay() { return 1; }
int16_t step_right() { return step(1, 0); }
int16_t step_down_left() { return step(-1, 1); }
int16_t step_down() { return step(0, 1); }
int16_t step_down_right() { return step(1, 1); }

void push_heap(int16_t tx, int16_t ty, int16_t bx, int16_t by) {
  // The heap stays where it is, so step then finds its square filled and returns 0.
  if (game.mode == Repeat) {
    game.mode = Normal;  // a running repeat stops at a heap
    return;
  }
  if (on_board(bx, by) && cell_at(bx, by) == Empty) {
    cell_at(tx, ty) = Empty;
    cell_at(bx, by) = Heap;
    // The square the heap left is not drawn here, as the player steps onto it and read_command
    // draws the piece there.
    draw_cell(bx, by, Heap, 0);
  }
}

void sonic_blast() {
  const int16_t px = game.player_x;
  const int16_t py = game.player_y;
  int16_t count = 0;
  for (const auto& d : neighbour_order) {
    const int16_t x = static_cast<int16_t>(px + d[0]);
    const int16_t y = static_cast<int16_t>(py + d[1]);
    if (!on_board(x, y)) continue;
    // Heaps survive the blast: they are covered by the flash and come back from the grid in the
    // second loop.
    if (cell_at(x, y) == Grindle) {
      cell_at(x, y) = Empty;
      ++count;
    }
    draw_cell(x, y, PlayerHit, 0);
  }
  if (count != 0) {
    const int16_t saved = game.mode;
    // score_kills takes its points from the mode, so the mode is switched for this one call: three
    // Grindles bring 3 * 20 = 60.
    game.mode = SonicBlast;
    score_kills(count);
    game.mode = saved;
  }
  gfx_delay(50);
  for (const auto& d : neighbour_order) {
    const int16_t x = static_cast<int16_t>(px + d[0]);
    const int16_t y = static_cast<int16_t>(py + d[1]);
    if (on_board(x, y)) draw_cell(x, y, cell_at(x, y), 0);
  }
}

int16_t cmd_last_stand() {
  game.mode = LastStand;
  return 1;
}

int16_t cmd_one_to_one() {
  if (grindle_adjacent()) {
    group_draw_button(aid_group, 1, 0);
    return 0;
  }
  // The button is left as it is until read_command finds a Grindle adjacent and ends the mode.
  game.mode = OneToOne;
  return 1;
}

int16_t cmd_sonic() {
  if (game.sonic_count == 0) return 0;
  game.sonic_count = static_cast<int16_t>(game.sonic_count - 1);
  show_status(2);
  sonic_blast();
  if (game.sonic_count > 0) {
    group_draw_button(aid_group, 2, 0);
  } else {
    group_set_latch(aid_group, 2, 1);  // stays down while no Screwdriver is left
  }
  return 1;
}

int16_t cmd_teleport() {
  // Marked so that the search cannot land on the square being left.
  cell_at(game.player_x, game.player_y) = Grindle;
  // The new square goes into prev_x and prev_y while player_x and player_y still hold the old one,
  // which the blast and the drawing below need.
  random_empty_square(game.prev_x, game.prev_y);
  cell_at(game.player_x, game.player_y) = Empty;
  if (game.first_teleport == 1) sonic_blast();
  draw_cell(game.player_x, game.player_y, Empty, 0);
  game.player_x = game.prev_x;
  game.player_y = game.prev_y;
  draw_cell(game.player_x, game.player_y, Player, 0);
  // The first teleport blasts at both ends, so the flag is cleared after the second blast.
  if (game.first_teleport == 1) {
    sonic_blast();
    game.first_teleport = 0;
  }
  group_draw_button(aid_group, 3, 0);
  return 1;
}
