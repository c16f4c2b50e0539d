// UTC dates as the boards name them ("2027-01-04"), and the seconds they begin at.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

constexpr int64_t seconds_a_day = 86400;

// The day number (days since 1970-01-01) of the UTC date a moment falls on.
int64_t calendar_day_of(int64_t seconds);
// "YYYY-MM-DD" of a day number.
std::string calendar_date_text(int64_t day);
// The day number of "YYYY-MM-DD", for a real date of the years 1970 to 9999 only.
std::optional<int64_t> calendar_day_from_text(const std::string& text);
// "YYYY-MM-DDTHH:MM:SSZ" of a moment.
std::string calendar_moment_text(int64_t seconds);
