#include "game/unsaved_games.h"

#include <cstdint>
#include <vector>

#include "halloffame/hof_file.h"
#include "halloffame/ranking.h"
#include "replay/replay_store.h"
#include "rules/state.h"
#include "system/diagnostics.h"

namespace {

struct ClaimedGame {
  UnsavedGame game;
  uint64_t writes_before = 0;  // a write that lands after this holds its count
};

std::vector<UnsavedGame> waiting;  // to be claimed
std::vector<ClaimedGame> claimed;  // claimed by this run, counted in the table in memory

// Under the table's lock: each waiting game this copy renames first is counted here. Returns
// the entry of the game at mine_path, if this copy claimed it and it took a place.
HofEntry claim_waiting(const std::string& mine_path) {
  HofEntry mine{};
  for (const UnsavedGame& unsaved : waiting) {
    if (!replay_claim_unsaved(unsaved)) continue;  // another copy took it, or it is gone
    const int place = hof_insert(unsaved.result.level, unsaved.result.score);
    claimed.push_back({unsaved, hof_landed_writes()});
    if (unsaved.path == mine_path && place != 0) mine = hof.entries[place - 1];
  }
  waiting.clear();
  return mine;
}

// Writes the table, claiming what waits first; returns as claim_waiting.
HofEntry write_claiming(const std::string& mine_path) {
  HofEntry mine{};
  const std::vector<UnsavedGame> kept_out = waiting;
  bool ran = false;
  hof_write_claiming(game.hof_section, [&] {
    ran = true;
    mine = claim_waiting(mine_path);
  });
  if (!ran) waiting = kept_out;  // the lock (or the file) kept the claim out: later
  return mine;
}

}  // namespace

void unsaved_games_take_up() {
  waiting = replay_unsaved_games(replay_folder(game.hof_dir));
  if (!waiting.empty()) write_claiming("");
}

HofEntry unsaved_games_count(const std::string& unsaved_replay, const ReplayResult& result) {
  waiting.push_back(replay_unsaved_game(unsaved_replay, result));
  return write_claiming(unsaved_replay);
}

void unsaved_games_keep() {
  if (!waiting.empty()) write_claiming("");
  int kept = static_cast<int>(waiting.size());
  for (const ClaimedGame& one : claimed) {
    if (hof_landed_writes() == one.writes_before && replay_unclaim(one.game)) ++kept;
  }
  waiting.clear();
  claimed.clear();
  if (kept > 0) {
    report_problem("hall of fame: " + std::to_string(kept) +
                   (kept == 1 ? " game was" : " games were") +
                   " not saved; the next start counts them from " + replay_folder(game.hof_dir));
  }
}
