// The replay reader and player on any bytes: a file is refused or played, never a crash or a
// hang; what reads back encodes to bytes that read back the same, and a playback is the same
// every time.
#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay_format.h"
#include "replay/replay_player.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool same_items(const Replay& a, const Replay& b) {
  if (a.items.size() != b.items.size()) return false;
  for (size_t i = 0; i < a.items.size(); ++i) {
    const ReplayItem& x = a.items[i];
    const ReplayItem& y = b.items[i];
    if (x.is_gap != y.is_gap) return false;
    if (x.is_gap ? x.gap != y.gap : x.command != y.command || x.repeat != y.repeat) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Replay replay;
  std::string problem;
  if (!replay_decode(data, size, replay, problem)) {
    check(!problem.empty() && problem.find('\n') == std::string::npos);
    return 0;
  }
  const std::vector<uint8_t> again = replay_encode(replay);
  Replay reread;
  check(replay_decode(again.data(), again.size(), reread, problem));
  check(reread.seed == replay.seed && reread.flags == replay.flags && same_items(reread, replay));

  const PlaybackOutcome first = replay_play_back(replay);
  const PlaybackOutcome second = replay_play_back(replay);
  check(first.ok == second.ok && first.problem == second.problem);
  check(first.result.level == second.result.level && first.result.score == second.result.score &&
        first.result.turns == second.result.turns);
  check(first.ok || (!first.problem.empty() && first.problem.find('\n') == std::string::npos));
  return 0;
}
