#include "halloffame/ranking.h"

#include <cstdint>
#include <cstring>

#include "halloffame/hof_file.h"

int hof_insert(int level, int score) {
  // Only the mean and the count are kept, so the sum is rounded to single before the division.
  const double sum = static_cast<double>(hof.games_played) * hof.average_score + score;
  hof.average_score = static_cast<float>(sum);
  // A damaged file may hold any count; wrap instead of overflowing.
  hof.games_played = static_cast<int32_t>(static_cast<uint32_t>(hof.games_played) + 1u);
  hof.average_score = static_cast<float>(static_cast<double>(hof.average_score) / hof.games_played);

  int place = 0;
  while (place < 10 && hof.entries[place].score > score) ++place;
  if (place == 10) return 0;

  for (int i = 9; i > place; --i) hof.entries[i] = hof.entries[i - 1];
  HofEntry& entry = hof.entries[place];
  entry.score = score;
  entry.level = static_cast<int16_t>(level);  // the file keeps 16 bits
  std::memset(entry.name, 0, sizeof entry.name);
  std::memcpy(entry.name, hof.last_name, strnlen(hof.last_name, 30));
  return place + 1;
}

bool hof_same_entry(const HofEntry& a, const HofEntry& b) {
  return a.score == b.score && a.level == b.level &&
         std::strncmp(a.name, b.name, sizeof a.name) == 0;
}

int hof_place_of(const HofEntry& entry) {
  for (int i = 0; i < 10; ++i) {
    if (hof_same_entry(hof.entries[i], entry)) return i + 1;
  }
  return 0;
}

double hof_average_high_score() {
  // A 64-bit sum: ten large scores must not wrap into a negative mean.
  int64_t sum = 0;
  double count = 0.0;
  for (const HofEntry& entry : hof.entries) {
    if (entry.score == 0) continue;
    sum += entry.score;
    count += 1.0;
  }
  if (count == 0.0) return 0.0;
  return static_cast<double>(sum) / count;
}
