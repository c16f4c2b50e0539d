/*
 * Converts between seconds since 1970, day numbers and UTC date text, using integer arithmetic
 * alone. A moment is floored to a day number, which is then split into year, month and day for
 * printing. Text goes the other way: its shape is checked, its fields become a day number, and
 * that number is printed again to prove that the date exists.
 */
#include "server/calendar.h"

#include <cstdio>

namespace {

constexpr int first_year = 1970;
constexpr int last_year = 9999;

// Days from 1970-01-01 to a proleptic Gregorian date, and back (the civil calendar's
// well-known era arithmetic: eras of 400 years, years from March).
int64_t days_from_civil(int64_t year, int month, int day) {
  // January and February count as the last months of the year before, so a leap day ends its year
  // and shifts no later month. 1970-01-01 gives year 1969, era 4, year_of_era 369, day_of_year 306
  // and day_of_era 135080; 4 * 146097 + 135080 - 719468 is 0.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

struct CivilDate {
  int64_t year;
  int month;
  int day;
};

CivilDate civil_from_days(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  // Leap days gone by are taken out before dividing by 365, or the year would run ahead: the era's
  // last day, 146096, gives 145999 / 365 = 399, not 400.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  const int month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool all_digits(const std::string& text, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

int number_at(const std::string& text, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

int64_t calendar_day_of(int64_t seconds) {
  // Division truncates toward zero, so a negative moment is moved down first: -1 gives -86400 /
  // 86400 = -1, the last day of 1969.
  return seconds >= 0 ? seconds / seconds_a_day : (seconds - (seconds_a_day - 1)) / seconds_a_day;
}

std::string calendar_date_text(int64_t day) {
  const CivilDate date = civil_from_days(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(date.year),
                date.month, date.day);
  return text;
}

std::optional<int64_t> calendar_day_from_text(const std::string& text) {
  // The length is tested first because the digit helpers index without a bounds check.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (!all_digits(text, 0, 4) || !all_digits(text, 5, 2) || !all_digits(text, 8, 2)) {
    return std::nullopt;
  }
  const int year = number_at(text, 0, 4);
  const int month = number_at(text, 5, 2);
  const int day = number_at(text, 8, 2);
  if (year < first_year || year > last_year || month < 1 || month > 12 || day < 1) {
    return std::nullopt;
  }
  // 2027-02-30 gets this far and becomes the day number of 2027-03-02.
  const int64_t days = days_from_civil(year, month, day);
  // A day past its month's end rolls into the next month: no such date.
  if (calendar_date_text(days) != text) return std::nullopt;
  return days;
}

std::string calendar_moment_text(int64_t seconds) {
  const int64_t day = calendar_day_of(seconds);
  const int64_t of_day = seconds - day * seconds_a_day;
  char text[48];
  std::snprintf(text, sizeof text, "%sT%02d:%02d:%02dZ", calendar_date_text(day).c_str(),
                static_cast<int>(of_day / 3600), static_cast<int>(of_day / 60 % 60),
                static_cast<int>(of_day % 60));
  return text;
}
