// The calendar fields of a moment in the player's time zone, safe to call from any thread.
#pragma once
#include <ctime>

bool system_local_time(std::time_t seconds, std::tm* out);  // false when it has none
