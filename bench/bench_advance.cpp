// The cost of one Grindle turn (advance_grindles) on full boards of several levels, drawing
// included, on the headless host. Each iteration puts the same starting board back first; the
// "restore only" case measures that copy alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "game/main_loop.h"
#include "hosts/headless/host_headless.h"
#include "rules/advance.h"
#include "rules/state.h"

namespace {

struct Start {
  Board board;
  int player_x, player_y, grindles_left;
};

// count Grindles on random squares, none next to the player (who would be caught at once);
// no more than fit beside the player.
Start random_board(int count, int px, int py) {
  Start s{};
  s.player_x = px;
  s.player_y = py;
  uint32_t seed = 12345u + static_cast<uint32_t>(count);
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  int room = 0;
  for (int x = 0; x < board_columns; ++x) {
    for (int y = 0; y < board_rows; ++y) room += std::abs(x - px) > 1 || std::abs(y - py) > 1;
  }
  if (count > room) count = room;
  int placed = 0;
  while (placed < count) {
    const int x = static_cast<int>(next(board_columns));
    const int y = static_cast<int>(next(board_rows));
    Cell& cell = s.board.cells[x * board_rows + y];
    if (cell != Cell::Empty || (std::abs(x - px) <= 1 && std::abs(y - py) <= 1)) continue;
    cell = Cell::Grindle;
    ++placed;
  }
  s.grindles_left = static_cast<int>(count);
  return s;
}

void put_back(const Start& s) {
  std::memcpy(board.cells, s.board.cells, sizeof board.cells);
  game.player_x = game.prev_x = s.player_x;
  game.player_y = game.prev_y = s.player_y;
  game.grindles_left = s.grindles_left;
  game.score = 0;
  game.mode = Mode::Normal;
}

// One turn from the start of a level: the first turn of a level has the most Grindles and,
// on a crowded board, the most crashes.
void advance(benchmark::State& state, int px, int py) {
  const int count = static_cast<int>(state.range(0));
  const Start start = random_board(count, px, py);
  int crashed = 0;
  for (auto _ : state) {
    put_back(start);
    benchmark::DoNotOptimize(advance_grindles());
    crashed = count - game.grindles_left;
  }
  state.counters["grindles"] = count;
  state.counters["destroyed"] = crashed;
  state.counters["icons"] = game.icons_loaded;
}

void BM_AdvanceCentre(benchmark::State& state) { advance(state, 12, 12); }
void BM_AdvanceCorner(benchmark::State& state) { advance(state, 0, 0); }

void BM_RestoreOnly(benchmark::State& state) {
  const Start start = random_board(static_cast<int>(state.range(0)), 12, 12);
  for (auto _ : state) {
    put_back(start);
    benchmark::ClobberMemory();
  }
}

// Levels 1, 10, 25, 50, 100 and 128 (5 to 640 Grindles); beside a player in the middle at most
// 641 fit, so the full board of level 129 and on (645) is measured with the player in a corner.
BENCHMARK(BM_AdvanceCentre)->Arg(5)->Arg(50)->Arg(125)->Arg(250)->Arg(500)->Arg(640);
BENCHMARK(BM_AdvanceCorner)->Arg(5)->Arg(50)->Arg(125)->Arg(250)->Arg(500)->Arg(645);
BENCHMARK(BM_RestoreOnly)->Arg(640);

}  // namespace

int main(int argc, char** argv) {
  headless_reset();
  if (game_startup() != 0) return 1;
  game.quiet = 1;  // a crash click would hold the turn until the one before has sounded
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
