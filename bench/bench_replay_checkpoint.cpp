// What one turn costs the replay file after a game of N turns: a command added and the file
// brought up to date (its new bytes and the trailer written), as after every turn of a game.
// The cost should not grow with the game. Each run makes the game of N turns first, then
// measures a fixed number of turns more, so the game is about as long throughout.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "replay/replay_format.h"
#include "replay/replay_store.h"

namespace {

constexpr int measured_turns = 1000;

ReplayItem stay_item() {
  ReplayItem item;
  item.command = TurnCommand::Stay;
  return item;
}

void BM_CheckpointAfterTurns(benchmark::State& state) {
  char dir[] = "/tmp/skrandel-bench-replay-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    ReplayWriter writer;
    Replay header;
    header.seed = 4242;
    header.started_s = 1766000000;
    writer.begin(dir, header);
    ReplayResult result;
    result.level = 1;
    // The game so far goes into the file in one checkpoint, the same file as turn by turn.
    for (int64_t turn = 0; turn < state.range(0); ++turn) writer.add(stay_item());
    result.turns = static_cast<int>(state.range(0));
    writer.checkpoint(result);
    for (auto _ : state) {
      writer.add(stay_item());
      ++result.turns;
      writer.checkpoint(result);
    }
  }
  std::filesystem::remove_all(dir);
  state.counters["turns"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_CheckpointAfterTurns)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Arg(500000)
    ->Iterations(measured_turns)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
