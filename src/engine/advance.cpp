/*
 * Moves the Grindles after the player's turn, settles crashes and keeps the score.
 * advance_grindles looks for a capture first, then sweeps square rings outwards from the player
 * and has move_grindle bring each Grindle one square inwards. Two counts steer the sweep: n, the
 * Grindles still to move, and game.grindles_left, which score_kills lowers at each crash.
 * side_done reads both after each side of a ring.
 */
#include "engine/advance.h"

#include "engine/board_render.h"
#include "engine/state.h"
#include "platform/poll.h"
#include "platform/services.h"
#include "platform/snd.h"
#include "ui/tunes.h"
#include "ui/widgets.h"

namespace {

int16_t sign_of(int d) { return static_cast<int16_t>(d > 0 ? 1 : (d < 0 ? -1 : 0)); }

bool left_button_down() { return mouse_present != 0 && (mouse_state() & 1) != 0; }

void wait_button_released() {
  // Polls until the button is up; a quit request also ends the wait, so closing the window is not
  // held up by a pressed button.
  while (left_button_down() && !kit_quit_requested()) {
  }
}

void discard_keys() {
  while (kbd_key_waiting()) kbd_read_key();
}

int16_t player_caught() {
  draw_cell(game.player_x, game.player_y, PlayerHit, 0);
  // Has to come before the mode is overwritten, as the mode is what tells that the Last Stand
  // button needs drawing back.
  if (game.mode == LastStand) group_draw_button(aid_group, 0, 0);
  game.mode = GameOver;
  wait_button_released();  // a held button must not answer the wait below
  discard_keys();
  tune_cue(1);
  while (!kbd_key_waiting() && !left_button_down() && !kit_quit_requested()) {
  }
  if (snd_remaining(1) != 0) snd_stop(1);
  // The click or key that ended the wait is used up here, so that it is not read as a command
  // afterwards.
  wait_button_released();
  discard_keys();
  if (kit_quit_requested()) game.mode = Quit;  // closed while waiting: leave as with Esc
  return 1;
}

// One Grindle from (ax, ay) one square towards the player, into (tx, ty).
void move_grindle(int16_t ax, int16_t ay, int16_t tx, int16_t ty, int16_t code, int16_t& n) {
  // Counts the move whatever becomes of the Grindle, so n reaches zero once the last one has
  // moved.
  --n;
  cell_at(ax, ay) = Empty;
  draw_cell(ax, ay, Empty, 0);
  int16_t& target = cell_at(tx, ty);
  if (target == Empty) {
    target = Grindle;
    draw_cell(tx, ty, code, 0);
  } else if (target == Heap) {
    // The heap stays and is already on the screen, so one kill is counted and nothing is drawn.
    score_kills(1);
  } else {
    // The Grindle in the target has already moved this turn, since inner rings are swept first.
    // Both die and leave a heap; a third one entering the same square then meets that heap, which
    // makes 2 + 1 = 3 kills.
    target = Heap;
    draw_cell(tx, ty, Heap, 0);
    score_kills(2);
  }
}

// After each side: 1 the level is cleared, 0 every Grindle has moved, -1 sweep on.
int16_t side_done(int16_t n) {
  // Tested before n, because a crash of the last Grindles brings both counts to zero and the
  // cleared level must win.
  if (game.grindles_left <= 0) return 1;
  if (n <= 0) return 0;
  return -1;
}

}  // namespace

int16_t advance_grindles() {
  if (grindle_adjacent()) return player_caught();

  const int px = game.player_x;
  const int py = game.player_y;
  // The first ring lies two squares out, since a Grindle next to the player has already ended the
  // level above.
  int left = px - 2, top = py - 2, right = px + 2, bottom = py + 2;
  int16_t n = game.grindles_left;
  const int last_x = board_columns - 1;
  const int last_y = board_rows - 1;

  for (;;) {
    // Each corner belongs to one side; a side off the board lets its neighbours run to the
    // edge. Sweeping from the player outwards moves every Grindle once, as if all at once.
    if (top >= 0) {
      // With the player at (5, 5) and the board reaching past 7 both ways, the first ring runs
      // from 3 to 7. The top takes x from 7 down to 4, the left y from 3 to 6, the bottom x from 3
      // to 6 and the right y from 7 down to 4: 16 squares, none of them twice. A Grindle on the
      // corner (7, 3) goes to (6, 4).
      const int from = right < last_x ? right : last_x;
      const int to = left >= 0 ? left + 1 : 0;
      for (int x = from; x >= to; --x) {
        if (cell_at(static_cast<int16_t>(x), static_cast<int16_t>(top)) == Grindle) {
          move_grindle(static_cast<int16_t>(x), static_cast<int16_t>(top),
                       static_cast<int16_t>(x + sign_of(px - x)), static_cast<int16_t>(top + 1),
                       GrindleDown, n);
        }
      }
    }
    if (const int16_t done = side_done(n); done >= 0) return done;

    if (left >= 0) {
      const int from = top >= 0 ? top : 0;
      const int to = bottom < board_rows ? bottom - 1 : last_y;
      for (int y = from; y <= to; ++y) {
        if (cell_at(static_cast<int16_t>(left), static_cast<int16_t>(y)) == Grindle) {
          move_grindle(static_cast<int16_t>(left), static_cast<int16_t>(y),
                       static_cast<int16_t>(left + 1), static_cast<int16_t>(y + sign_of(py - y)),
                       GrindleRight, n);
        }
      }
    }
    if (const int16_t done = side_done(n); done >= 0) return done;

    if (bottom < board_rows) {
      const int from = left >= 0 ? left : 0;
      const int to = right < board_columns ? right - 1 : last_x;
      for (int x = from; x <= to; ++x) {
        if (cell_at(static_cast<int16_t>(x), static_cast<int16_t>(bottom)) == Grindle) {
          move_grindle(static_cast<int16_t>(x), static_cast<int16_t>(bottom),
                       static_cast<int16_t>(x + sign_of(px - x)), static_cast<int16_t>(bottom - 1),
                       GrindleUp, n);
        }
      }
    }
    if (const int16_t done = side_done(n); done >= 0) return done;

    if (right < board_columns) {
      const int from = bottom < board_rows ? bottom : last_y;
      const int to = top >= 0 ? top + 1 : 0;
      for (int y = from; y >= to; --y) {
        if (cell_at(static_cast<int16_t>(right), static_cast<int16_t>(y)) == Grindle) {
          move_grindle(static_cast<int16_t>(right), static_cast<int16_t>(y),
                       static_cast<int16_t>(right - 1), static_cast<int16_t>(y + sign_of(py - y)),
                       GrindleLeft, n);
        }
      }
    }
    if (const int16_t done = side_done(n); done >= 0) return done;

    // Ends the sweep once the ring lies wholly outside the board, even if n has not come down to
    // zero.
    if (left < 0 && top < 0 && right >= board_columns && bottom >= board_rows) return 0;
    --left;
    --top;
    ++right;
    ++bottom;
  }
}

void score_kills(int16_t k) {
  int16_t points = 0;
  switch (game.mode) {
    case Normal:
      points = 10;
      break;
    case LastStand:
      points = 15;
      break;
    case SonicBlast:
      points = 20;
      break;
    default:
      // In other modes, Repeat and OneToOne among them, the kills bring no points but still lower
      // the count below.
      break;
  }
  // Two Grindles crashing during a Last Stand bring 15 * 2 = 30. The sum is made before
  // show_status, which prints the new score.
  game.score += static_cast<int16_t>(points * k);
  show_status(1);
  tune_cue(0);
  game.grindles_left = static_cast<int16_t>(game.grindles_left - k);
}
