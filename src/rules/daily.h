// The seeds a game can start from: a chosen one, and the board of the day's.
#pragma once
#include <cstdint>

constexpr int min_chosen_seed = 1;
constexpr int max_chosen_seed = 65535;
constexpr int64_t seconds_per_day = 86400;

// Days since 1970-01-01 (UTC), rounded down for a moment before it.
int64_t daily_utc_day(int64_t calendar_seconds);

// Seconds since that day's midnight (UTC), 0 .. seconds_per_day - 1.
int64_t daily_utc_second_of_day(int64_t calendar_seconds);

// The same seed (min_chosen_seed .. max_chosen_seed) for everyone on one UTC day.
int daily_seed(int64_t calendar_seconds);
int daily_seed_of_day(int64_t day);
