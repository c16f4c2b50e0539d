#include "rules/random.h"

#include "rules/board.h"
#include "rules/state.h"

ShowDraws show_draws;

namespace {

constexpr uint32_t multiplier = 1103515245u;
constexpr uint32_t increment = 12345u;

DrawWatch draw_watch = nullptr;

int draw_from(uint32_t& seed, int n) {
  seed = seed * multiplier + increment;
  const int high = static_cast<int>(seed >> 16);
  return high % n;
}

}  // namespace

// Ticks run on the main thread between calls, so a draw is never interrupted.
int random_below(int n) { return draw_from(game.seed, n); }

int random_below_for_show(int n) {
  if (show_draws.apart) return draw_from(show_draws.own_seed, n);
  ++show_draws.from_game;
  return draw_from(game.seed, n);
}

// Composing the step with itself: k steps are x -> a_k x + c_k, and the pair for 2k follows
// from the pair for k.
uint32_t random_sequence_after(uint32_t seed, uint64_t draws) {
  uint32_t a = multiplier, c = increment;
  uint32_t total_a = 1, total_c = 0;
  while (draws != 0) {
    if ((draws & 1u) != 0) {
      total_a *= a;
      total_c = total_c * a + c;
    }
    c = c * (a + 1u);
    a *= a;
    draws >>= 1u;
  }
  return seed * total_a + total_c;
}

void random_set_draw_watch(DrawWatch watch) { draw_watch = watch; }

DrawWatch random_draw_watch() { return draw_watch; }

void random_draws_begin() {
  if (draw_watch != nullptr) draw_watch();
}

void random_empty_square(int& x, int& y) {
  do {
    x = random_below(board_columns);
    y = random_below(board_rows);
  } while (board_cell_at(x, y) != Cell::Empty);
}
