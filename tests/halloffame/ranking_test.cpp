// Entering finished games: the statistics at single precision, the place search, the mean of
// the table.
#include "halloffame/ranking.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "halloffame/hof_file.h"
#include "hosts/headless/host_headless.h"

namespace {

// Every test works on the global hof, put back to its defaults first. Those are zero scores, the
// stock name in each slot and no games played, so a test that wants a full table has to call
// fill_table itself.
class Ranking : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    hof_set_defaults(0);
  }
  // Scores 1900, 1800, ..., 1100, 1000, each named after its score.
  void fill_table() {
    // The levels fall from 10 to 1 along with the scores, and each name carries its score, so a
    // test can tell which entry moved and whether its fields moved with it.
    for (int i = 0; i < 10; ++i) {
      hof.entries[i].score = 1900 - 100 * i;
      hof.entries[i].level = static_cast<int16_t>(10 - i);
      std::snprintf(hof.entries[i].name, sizeof hof.entries[i].name, "n%d", 1900 - 100 * i);
    }
  }
  // A space follows the last score too, so an expected string has to end in one.
  std::string scores() const {
    std::string s;
    for (const HofEntry& e : hof.entries) s += std::to_string(e.score) + " ";
    return s;
  }
};

TEST_F(Ranking, FirstGameOnFreshDefaultsTakesPlaceOne) {
  std::strcpy(hof.last_name, "Jo");
  // The result is a place counted from 1, while hof.entries counts from 0.
  EXPECT_EQ(hof_insert(4, 500), 1);
  EXPECT_EQ(hof.entries[0].score, 500);
  EXPECT_EQ(hof.entries[0].level, 4);
  EXPECT_STREQ(hof.entries[0].name, "Jo");
  for (int i = 1; i < 10; ++i) {
    EXPECT_EQ(hof.entries[i].score, 0);
    EXPECT_STREQ(hof.entries[i].name, "Hallorin - Zombrin");
  }
  EXPECT_EQ(hof.games_played, 1);
  EXPECT_EQ(hof.average_score, 500.0f);
}

TEST_F(Ranking, RunningMeanOfThreeGamesIsSinglePrecision) {
  hof_insert(1, 500);
  EXPECT_EQ(hof.games_played, 1);
  EXPECT_EQ(hof.average_score, 500.0f);
  hof_insert(1, 300);
  EXPECT_EQ(hof.games_played, 2);
  // The old mean is weighted by the games before this one: (500 * 1 + 300) / 2 = 400.
  EXPECT_EQ(hof.average_score, 400.0f);
  hof_insert(1, 200);
  EXPECT_EQ(hof.games_played, 3);
  // Comparing bits pins the exact single-precision value of 1000 / 3, which the rounded text below
  // could not tell from its neighbours.
  EXPECT_EQ(std::bit_cast<uint32_t>(hof.average_score), 0x43A6AAABu);  // 333.333344
  char shown[16];
  std::snprintf(shown, sizeof shown, "%.1f", static_cast<double>(hof.average_score));
  EXPECT_STREQ(shown, "333.3");
}

// The sum is rounded to single before the division: a mean kept in double throughout, or
// computed in single throughout, lands on a neighbouring value.
TEST_F(Ranking, SumIsRoundedBeforeTheDivision) {
  // The old sum is 3333.333435, and adding 4860 gives 8193.333435. Singles of that size lie 1/1024
  // apart, so the sum becomes 8193.333008, and a division by 11 gives 744.84845. Without that
  // rounding the quotient lands one step higher.
  hof.games_played = 10;
  hof.average_score = std::bit_cast<float>(0x43A6AAABu);
  hof_insert(1, 4860);
  EXPECT_EQ(hof.games_played, 11);
  EXPECT_EQ(std::bit_cast<uint32_t>(hof.average_score), 0x443A364Du);  // 744.84845
}

TEST_F(Ranking, GameBelowAFullTableStillCounts) {
  fill_table();
  const std::string before = scores();
  hof.games_played = 4;
  hof.average_score = 1000.0f;
  // Place 0 means the game did not enter the table. The statistics still take it in: (1000 * 4 +
  // 999) / 5 = 999.8.
  EXPECT_EQ(hof_insert(2, 999), 0);
  EXPECT_EQ(scores(), before);
  EXPECT_STREQ(hof.entries[9].name, "n1000");
  EXPECT_EQ(hof.games_played, 5);
  EXPECT_EQ(hof.average_score, 999.8f);
}

TEST_F(Ranking, EqualToTheTenthPushesItOut) {
  fill_table();
  std::strcpy(hof.last_name, "new");
  // A tie ranks the newer game above the older, so the old 1000 drops off the end and the 1100
  // above it stays put.
  EXPECT_EQ(hof_insert(2, 1000), 10);
  EXPECT_EQ(hof.entries[9].score, 1000);
  EXPECT_EQ(hof.entries[9].level, 2);
  EXPECT_STREQ(hof.entries[9].name, "new");
  EXPECT_STREQ(hof.entries[8].name, "n1100");
}

TEST_F(Ranking, EqualToTheBestGoesAbove) {
  fill_table();
  std::strcpy(hof.last_name, "new");
  EXPECT_EQ(hof_insert(7, 1900), 1);
  EXPECT_STREQ(hof.entries[0].name, "new");
  EXPECT_EQ(hof.entries[0].level, 7);
  EXPECT_STREQ(hof.entries[1].name, "n1900");
  // The old best keeps its level 10 on the way down: entries shift whole, not just their scores.
  EXPECT_EQ(hof.entries[1].level, 10);
  EXPECT_EQ(scores(), "1900 1900 1800 1700 1600 1500 1400 1300 1200 1100 ");
}

TEST_F(Ranking, NewEntryTakesAtMostThirtyCharactersOfTheLastName) {
  std::memset(hof.last_name, 'x', 30);
  hof.last_name[30] = '\0';
  // Leaves no zero byte in the slot, so the name matches below only if the insert ends it after
  // the thirtieth character.
  std::memset(hof.entries[0].name, 'y', sizeof hof.entries[0].name);
  ASSERT_EQ(hof_insert(1, 10), 1);
  EXPECT_EQ(std::string(hof.entries[0].name), std::string(30, 'x'));
}

TEST_F(Ranking, AverageHighScore) {
  // With no score in the table there is nothing to divide by, and the mean is a plain zero.
  EXPECT_EQ(hof_average_high_score(), 0.0);
  hof.entries[0].score = 300;
  hof.entries[1].score = 200;
  EXPECT_EQ(hof_average_high_score(), 250.0);
  // Empty slots are skipped wherever they stand.
  hof.entries[1].score = 0;
  hof.entries[5].score = 101;
  // (300 + 101) / 2: only the two filled slots count, and the half is kept.
  EXPECT_EQ(hof_average_high_score(), 200.5);
  // Large scores must not wrap the sum.
  for (HofEntry& e : hof.entries) e.score = 2000000000;
  // Ten such scores add up to 20,000,000,000, more than 32 bits can hold.
  EXPECT_EQ(hof_average_high_score(), 2000000000.0);
}

}  // namespace
