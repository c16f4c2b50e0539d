#include "rules/advance.h"

#include <cstdint>

#include "rules/report.h"
#include "rules/state.h"

namespace {

int sign_of(int d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); }

bool player_caught() {
  rules_report().square(game.player_x, game.player_y, Picture::PlayerHit);
  const bool in_last_stand = game.mode == Mode::LastStand;
  game.mode = Mode::GameOver;
  rules_report().player_caught(in_last_stand);
  return true;
}

// One Grindle from (ax, ay) one square towards the player, into (tx, ty).
void move_grindle(int ax, int ay, int tx, int ty, Picture stepped, int& to_move) {
  --to_move;
  board_cell_at(ax, ay) = Cell::Empty;
  rules_report().square(ax, ay, Picture::Empty);
  Cell& target = board_cell_at(tx, ty);
  if (target == Cell::Empty) {
    target = Cell::Grindle;
    rules_report().square(tx, ty, stepped);
  } else if (target == Cell::Heap) {
    advance_score_kills(1);
  } else {
    target = Cell::Heap;
    rules_report().square(tx, ty, Picture::Heap);
    advance_score_kills(2);
  }
}

// One side of a ring around the player: it starts at a corner and walks along the side
// towards the next corner, which belongs to the side after it. The sides run counter-clockwise
// from the top-right corner; each Grindle on a side steps one square inwards and one towards
// the player along the side.
struct Side {
  int corner_x, corner_y;  // -1 or 1: which corner of the ring it starts from
  int walk_x, walk_y;      // the direction it walks in
  int in_x, in_y;          // one square inwards
  Picture stepped;         // how a Grindle that stepped off it looks
};
constexpr Side sides[4] = {
    {1, -1, -1, 0, 0, 1, Picture::GrindleDown},   // top, right to left
    {-1, -1, 0, 1, 1, 0, Picture::GrindleRight},  // left, top to bottom
    {-1, 1, 1, 0, 0, -1, Picture::GrindleUp},     // bottom, left to right
    {1, 1, 0, -1, -1, 0, Picture::GrindleLeft},   // right, bottom to top
};

// The steps i in [0, length) whose square start + i * walk lies within [0, size).
void clip_walk(int start, int walk, int length, int size, int& first, int& last) {
  first = 0;
  last = length - 1;
  if (walk > 0) {
    if (start < 0) first = -start;
    if (start + last >= size) last = size - 1 - start;
  } else {
    if (start >= size) first = start - (size - 1);
    if (start - last < 0) last = start;
  }
}

void sweep_side(const Side& side, int radius, int& to_move) {
  const int px = game.player_x;
  const int py = game.player_y;
  const int x0 = px + radius * side.corner_x;
  const int y0 = py + radius * side.corner_y;
  const bool along_x = side.walk_x != 0;
  // A side off the board lets its neighbours run to the edge.
  if (along_x ? (y0 < 0 || y0 >= board_rows) : (x0 < 0 || x0 >= board_columns)) return;
  int first = 0, last = 0;
  if (along_x) {
    clip_walk(x0, side.walk_x, 2 * radius, board_columns, first, last);
  } else {
    clip_walk(y0, side.walk_y, 2 * radius, board_rows, first, last);
  }
  for (int i = first; i <= last; ++i) {
    const int x = x0 + i * side.walk_x;
    const int y = y0 + i * side.walk_y;
    if (board_cell_at(x, y) != Cell::Grindle) continue;
    const int tx = x + side.in_x + (along_x ? sign_of(px - x) : 0);
    const int ty = y + side.in_y + (along_x ? 0 : sign_of(py - y));
    move_grindle(x, y, tx, ty, side.stepped, to_move);
  }
}

bool ring_covers_board(int radius) {
  return game.player_x - radius < 0 && game.player_y - radius < 0 &&
         game.player_x + radius >= board_columns && game.player_y + radius >= board_rows;
}

}  // namespace

bool advance_grindles() {
  if (board_grindle_beside_player()) return player_caught();

  // Sweeping from the player outwards moves every Grindle once, as if all at once. The
  // neighbours are empty (or the player was caught), so the sweep starts two squares out.
  int to_move = game.grindles_left;
  for (int radius = 2;; ++radius) {
    for (const Side& side : sides) {
      sweep_side(side, radius, to_move);
      if (game.grindles_left <= 0) return true;  // cleared
      if (to_move <= 0) return false;
    }
    if (ring_covers_board(radius)) return false;
  }
}

void advance_score_kills(int kills) {
  int points = 0;
  switch (game.mode) {
    case Mode::Normal:
      points = 10;
      break;
    case Mode::LastStand:
      points = 15;
      break;
    case Mode::SonicBlast:
      points = 20;
      break;
    default:
      break;  // One-to-one and a repeat score nothing
  }
  // The points of one call are a signed 16-bit product; a call kills at most 8, far below.
  state_add_points(static_cast<int16_t>(points * kills));
  rules_report().points_scored();
  game.grindles_left -= kills;
}
