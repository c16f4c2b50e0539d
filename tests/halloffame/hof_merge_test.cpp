// Folding what the file holds into this copy's record before it writes.
#include "halloffame/hof_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hof_test_util.h"

namespace {

struct Game {
  int32_t score;
  const char* name;
};

// A table of the given games, best first, the rest empty slots with the default name.
HallOfFame table(std::vector<Game> games, int32_t played, float average,
                 const char* last_name = "Hallorin - Zombrin") {
  HallOfFame r{};
  std::strcpy(r.last_name, last_name);
  r.created = 1700000000;
  r.games_played = played;
  r.average_score = average;
  for (int i = 0; i < 10; ++i) {
    HofEntry& e = r.entries[i];
    if (i < static_cast<int>(games.size())) {
      e.score = games[static_cast<size_t>(i)].score;
      e.level = static_cast<int16_t>(i + 1);
      std::strcpy(e.name, games[static_cast<size_t>(i)].name);
    } else {
      std::strcpy(e.name, "Hallorin - Zombrin");
    }
  }
  return r;
}

// Adds one game as hof_insert does (statistics, place, name from last_name).
HallOfFame played(HallOfFame r, int32_t score, int16_t level) {
  const double sum = static_cast<double>(r.games_played) * r.average_score + score;
  ++r.games_played;
  r.average_score =
      static_cast<float>(static_cast<double>(static_cast<float>(sum)) / r.games_played);
  int place = 0;
  while (place < 10 && r.entries[place].score > score) ++place;
  if (place == 10) return r;
  for (int i = 9; i > place; --i) r.entries[i] = r.entries[i - 1];
  r.entries[place] = HofEntry{score, level, {}};
  std::strcpy(r.entries[place].name, r.last_name);
  return r;
}

std::vector<std::string> rows(const HallOfFame& r) {
  std::vector<std::string> out;
  for (const HofEntry& e : r.entries) out.push_back(std::to_string(e.score) + " " + e.name);
  return out;
}

TEST(HofMerge, AFileThatStillHoldsTheBaseTakesThisCopysRecordAsItStands) {
  const HallOfFame base = table({{900, "Ann"}}, 1, 900.0f);
  HallOfFame mine = played(base, 400, 2);
  mine.entries[5].score = 12345;  // even out of order: nothing is re-sorted
  EXPECT_EQ(encoded(hof_merge(base, base, mine)), encoded(mine));

  HallOfFame never_written{};  // all zero: created 0
  EXPECT_EQ(encoded(hof_merge(never_written, base, mine)), encoded(mine));
}

TEST(HofMerge, BothCopiesGamesAreKeptAndCounted) {
  const HallOfFame base = table({{900, "Ann"}, {300, "Bob"}}, 2, 600.0f);
  HallOfFame mine = base;
  std::strcpy(mine.last_name, "Me");
  mine = played(mine, 500, 3);
  mine = played(mine, 100, 1);
  HallOfFame other = base;
  std::strcpy(other.last_name, "Other");
  other = played(other, 700, 4);
  other = played(other, 500, 2);

  const HallOfFame merged = hof_merge(other, base, mine);
  // This copy's 500 is the later of the two 500s, so it stands above.
  EXPECT_EQ(rows(merged),
            (std::vector<std::string>{"900 Ann", "700 Other", "500 Me", "500 Other", "300 Bob",
                                      "100 Me", "0 Hallorin - Zombrin", "0 Hallorin - Zombrin",
                                      "0 Hallorin - Zombrin", "0 Hallorin - Zombrin"}));
  EXPECT_EQ(merged.games_played, 6);
  EXPECT_FLOAT_EQ(merged.average_score, (900 + 300 + 500 + 100 + 700 + 500) / 6.0f);
  EXPECT_STREQ(merged.last_name, "Me");
  EXPECT_EQ(merged.created, other.created);
}

TEST(HofMerge, TheTenBestOfBothTablesRemain) {
  std::vector<Game> full;
  for (int i = 0; i < 10; ++i) full.push_back({1000 - 50 * i, "Old"});  // 1000 .. 550
  const HallOfFame base = table(full, 10, 775.0f);
  HallOfFame mine = base;
  std::strcpy(mine.last_name, "Me");
  for (int32_t score : {980, 600, 10}) mine = played(mine, score, 5);  // 10 does not enter
  HallOfFame other = base;
  std::strcpy(other.last_name, "Other");
  other = played(other, 2000, 9);
  other = played(other, 560, 3);

  const HallOfFame merged = hof_merge(other, base, mine);
  EXPECT_EQ(rows(merged),
            (std::vector<std::string>{"2000 Other", "1000 Old", "980 Me", "950 Old", "900 Old",
                                      "850 Old", "800 Old", "750 Old", "700 Old", "650 Old"}));
  EXPECT_EQ(merged.games_played, 15);
}

// The name given to an entry after it entered the table is this copy's, and an entry equal
// to one of the base (same player, score and level) is a game of its own all the same.
TEST(HofMerge, OwnEntriesAreToldFromTheBaseByCountNotByLook) {
  const HallOfFame base = table({{500, "Ann"}}, 1, 500.0f, "Ann");
  HallOfFame mine = played(base, 500, 1);  // "Ann", 500 at level 1: looks like the first
  mine.entries[1].level = 1;
  HallOfFame other = played(base, 200, 1);
  std::strcpy(other.entries[1].name, "Zed");

  const HallOfFame merged = hof_merge(other, base, mine);
  EXPECT_EQ(rows(merged)[0], "500 Ann");
  EXPECT_EQ(rows(merged)[1], "500 Ann");
  EXPECT_EQ(rows(merged)[2], "200 Zed");
  EXPECT_EQ(merged.games_played, 3);
}

TEST(HofMerge, NumbersFromADamagedFileStayDefined) {
  const HallOfFame base = table({}, 0, 0.0f);
  const HallOfFame mine = played(base, 100, 1);
  HallOfFame other = base;
  other.games_played = 0x7FFFFFFF;
  other.average_score = 3.0e38f;
  const HallOfFame merged = hof_merge(other, base, mine);
  EXPECT_EQ(merged.games_played, static_cast<int32_t>(0x80000000u));  // wraps as a count does
  EXPECT_EQ(merged.average_score, 3.0e38f) << "a count that wrapped leaves the mean alone";
  EXPECT_EQ(merged.entries[0].score, 100);
}

}  // namespace

namespace {

// A game is saved as it ends and again once its player has named it; another copy may have
// written in between. The name replaces the one first saved: one entry, one game.
TEST(HofMerge, ANameGivenAfterTheGameWasSavedRenamesItsEntry) {
  const HallOfFame before = table({{900, "Ann"}}, 1, 900.0f, "Ann");
  const HallOfFame saved = played(before, 500, 2);  // saved as "Ann", the name offered
  HallOfFame named = saved;
  std::strcpy(named.entries[1].name, "Zed");
  std::strcpy(named.last_name, "Zed");
  HallOfFame other = played(saved, 700, 3);
  std::strcpy(other.entries[1].name, "Bob");

  const HallOfFame merged = hof_merge(other, saved, named);
  const std::vector<std::string> merged_rows = rows(merged);
  EXPECT_EQ(std::vector<std::string>(merged_rows.begin(), merged_rows.begin() + 4),
            (std::vector<std::string>{"900 Ann", "700 Bob", "500 Zed", "0 Hallorin - Zombrin"}));
  EXPECT_EQ(merged.games_played, 3);
  EXPECT_STREQ(merged.last_name, "Zed");

  // Pushed out of the table by better games meanwhile, the renamed entry does not come back.
  std::vector<Game> better;
  for (int i = 0; i < 10; ++i) better.push_back({5000 - i, "Top"});
  const HallOfFame full = table(better, 12, 4000.0f);
  const HallOfFame after_full = hof_merge(full, saved, named);
  EXPECT_EQ(rows(after_full), rows(full));
  EXPECT_EQ(after_full.games_played, 12);
}

}  // namespace
