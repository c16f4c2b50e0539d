#include "rules/state.h"

#include <limits>

GameState game;

void state_add_points(int64_t points) {
  constexpr int64_t highest = std::numeric_limits<int>::max();
  constexpr int64_t lowest = std::numeric_limits<int>::min();
  // Both parts lie far inside 64 bits, so the sum itself cannot overflow.
  const int64_t total = game.score + points;
  if (total > highest || total < lowest) {
    game.score = static_cast<int>(total > highest ? highest : lowest);
    game.score_out_of_range = true;
    return;
  }
  game.score = static_cast<int>(total);
}
