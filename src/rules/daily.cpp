/*
 * Splits a moment into its UTC day and the second within it, and scrambles the day number into a
 * repeatable seed.
 */
#include "rules/daily.h"

int64_t daily_utc_day(int64_t calendar_seconds) {
  // Rounded down without subtracting first: any 64-bit moment has a day.
  const int64_t day = calendar_seconds / seconds_per_day;
  // Division rounds towards zero: -1 / 86400 is 0 with remainder -1, so the day becomes -1.
  return calendar_seconds % seconds_per_day < 0 ? day - 1 : day;
}

int64_t daily_utc_second_of_day(int64_t calendar_seconds) {
  const int64_t second = calendar_seconds % seconds_per_day;
  return second < 0 ? second + seconds_per_day : second;
}

int daily_seed(int64_t calendar_seconds) {
  return daily_seed_of_day(daily_utc_day(calendar_seconds));
}

int daily_seed_of_day(int64_t day) {
  uint32_t mixed = static_cast<uint32_t>(day) * 2654435761u;
  mixed ^= mixed >> 16;
  // The remainder is 0 to 65534, so the seed is 1 to 65535.
  return min_chosen_seed + static_cast<int>(mixed % static_cast<uint32_t>(max_chosen_seed));
}
