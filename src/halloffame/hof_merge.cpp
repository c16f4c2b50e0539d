#include "halloffame/hof_merge.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "halloffame/ranking.h"

namespace {

constexpr int table_size = 10;

bool same_record(const HallOfFame& a, const HallOfFame& b) {
  uint8_t a_bytes[hof_section_bytes], b_bytes[hof_section_bytes];
  hof_encode_section(a, a_bytes);
  hof_encode_section(b, b_bytes);
  return std::memcmp(a_bytes, b_bytes, sizeof a_bytes) == 0;
}

// An entry of base that mine holds under another name (same score and level): the player
// named it after it was first written. The file gets the new name; the game is counted once.
struct Rename {
  HofEntry was;
  HofEntry now;
};

struct OwnChanges {
  HofEntry added[table_size];  // this copy's games, in mine's order
  int added_count = 0;
  Rename renamed[table_size];
  int renamed_count = 0;
};

OwnChanges own_changes(const HallOfFame& base, const HallOfFame& mine) {
  bool base_matched[table_size] = {};
  bool mine_matched[table_size] = {};
  for (int m = 0; m < table_size; ++m) {
    if (mine.entries[m].score == 0) continue;  // an empty slot is no game
    for (int b = 0; b < table_size && !mine_matched[m]; ++b) {
      if (!base_matched[b] && hof_same_entry(base.entries[b], mine.entries[m]))
        base_matched[b] = mine_matched[m] = true;
    }
  }
  OwnChanges changes;
  for (int m = 0; m < table_size; ++m) {
    const HofEntry& entry = mine.entries[m];
    if (entry.score == 0 || mine_matched[m]) continue;
    bool renamed = false;
    for (int b = 0; b < table_size && !renamed; ++b) {
      const HofEntry& was = base.entries[b];
      if (base_matched[b] || was.score != entry.score || was.level != entry.level) continue;
      base_matched[b] = renamed = true;
      changes.renamed[changes.renamed_count++] = Rename{was, entry};
    }
    if (!renamed) changes.added[changes.added_count++] = entry;
  }
  return changes;
}

// A renamed entry that the file no longer holds was pushed out by better games: it stays out.
void apply_renames(const OwnChanges& changes, HallOfFame& merged) {
  bool renamed[table_size] = {};
  for (int r = 0; r < changes.renamed_count; ++r) {
    for (int i = 0; i < table_size; ++i) {
      if (renamed[i] || !hof_same_entry(merged.entries[i], changes.renamed[r].was)) continue;
      std::memcpy(merged.entries[i].name, changes.renamed[r].now.name,
                  sizeof merged.entries[i].name);
      renamed[i] = true;
      break;
    }
  }
}

// A damaged file may hold any numbers; outside float's range is infinity, never undefined.
float to_float(double value) {
  if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return value > 0 ? HUGE_VALF : -HUGE_VALF;
  return static_cast<float>(value);
}

void add_own_games(const HallOfFame& base, const HallOfFame& mine, HallOfFame& merged) {
  const int64_t own_games = static_cast<int64_t>(mine.games_played) - base.games_played;
  if (own_games <= 0) return;
  const double own_sum = static_cast<double>(mine.games_played) * mine.average_score -
                         static_cast<double>(base.games_played) * base.average_score;
  const double total = static_cast<double>(merged.games_played) * merged.average_score + own_sum;
  // The count wraps as hof_insert's does.
  merged.games_played = static_cast<int32_t>(static_cast<uint32_t>(merged.games_played) +
                                             static_cast<uint32_t>(own_games));
  if (merged.games_played > 0) merged.average_score = to_float(total / merged.games_played);
}

}  // namespace

HallOfFame hof_merge(const HallOfFame& on_disk, const HallOfFame& base, const HallOfFame& mine) {
  if (on_disk.created == 0 || same_record(on_disk, base)) return mine;

  HallOfFame merged = on_disk;
  std::memcpy(merged.last_name, mine.last_name, sizeof merged.last_name);
  add_own_games(base, mine, merged);

  const OwnChanges own = own_changes(base, mine);
  HallOfFame from_disk = on_disk;
  apply_renames(own, from_disk);
  int from_own = 0, taken_from_disk = 0;
  for (HofEntry& slot : merged.entries) {
    const bool take_own = from_own < own.added_count &&
                          (taken_from_disk == table_size ||
                           own.added[from_own].score >= from_disk.entries[taken_from_disk].score);
    slot = take_own ? own.added[from_own++] : from_disk.entries[taken_from_disk++];
  }
  return merged;
}
