#include "halloffame/hof_merge.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr int table_size = 10;

bool same_entry(const HofEntry& a, const HofEntry& b) {
  return a.score == b.score && a.level == b.level &&
         std::strncmp(a.name, b.name, sizeof a.name) == 0;
}

bool same_record(const HallOfFame& a, const HallOfFame& b) {
  uint8_t a_bytes[hof_section_bytes], b_bytes[hof_section_bytes];
  hof_encode_section(a, a_bytes);
  hof_encode_section(b, b_bytes);
  return std::memcmp(a_bytes, b_bytes, sizeof a_bytes) == 0;
}

// The entries of mine that base did not have: this copy's games, in mine's order.
int own_entries(const HallOfFame& base, const HallOfFame& mine, HofEntry (&own)[table_size]) {
  bool matched[table_size] = {};
  int count = 0;
  for (const HofEntry& entry : mine.entries) {
    if (entry.score == 0) continue;  // an empty slot is no game
    bool in_base = false;
    for (int i = 0; i < table_size && !in_base; ++i) {
      if (!matched[i] && same_entry(base.entries[i], entry)) in_base = matched[i] = true;
    }
    if (!in_base) own[count++] = entry;
  }
  return count;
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

  HofEntry own[table_size];
  const int own_count = own_entries(base, mine, own);
  int from_own = 0, from_disk = 0;
  for (HofEntry& slot : merged.entries) {
    const bool take_own =
        from_own < own_count &&
        (from_disk == table_size || own[from_own].score >= on_disk.entries[from_disk].score);
    slot = take_own ? own[from_own++] : on_disk.entries[from_disk++];
  }
  return merged;
}
