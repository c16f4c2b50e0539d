// The rules on their own, seen through the reports they send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/actions.h"
#include "rules/advance.h"
#include "rules/level.h"
#include "rules/report.h"
#include "rules/state.h"

namespace {

// Writes every report as a short word, in order.
class Recorder final : public Report {
 public:
  std::vector<std::string> log;

  void square(int x, int y, Picture picture) override {
    // The letter is picked by the Picture's number, so this string has to follow the order of the
    // enum.
    log.push_back(std::to_string(x) + "," + std::to_string(y) + " " +
                  "EHGPZUDLR"[static_cast<int>(picture)]);
  }
  void status(StatusField field) override {
    log.push_back(field == StatusField::Level   ? "level"
                  : field == StatusField::Score ? "score"
                                                : "sonic");
  }
  // Logs the score as it stands when the report comes, which shows that the points were added
  // before it was sent.
  void points_scored() override { log.push_back("points " + std::to_string(game.score)); }
  void aid_released(Aid aid) override {
    log.push_back("up " + std::to_string(static_cast<int>(aid)));
  }
  void sonic_latched(bool empty) override { log.push_back(empty ? "latch" : "unlatch"); }
  void blast_shown() override { log.push_back("hold"); }
  void level_clearing() override { log.push_back("clearing"); }
  void level_ready() override { log.push_back("ready"); }
  void player_caught(bool in_last_stand) override {
    log.push_back(in_last_stand ? "caught in last stand" : "caught");
  }
};

// Gives each test an empty board, a fresh game and a log of its own.
class Rules : public ::testing::Test {
 protected:
  void SetUp() override {
    board = {};
    game = GameState{};
    rules_report_set(&recorder);
  }
  // The recorder is a member and goes away with the test, so the rules must let go of its address
  // first.
  void TearDown() override { rules_report_set(nullptr); }
  // Keeps grindles_left in step with the board, because a level counts as cleared when it reaches
  // 0. Putting a Grindle twice on one square would count it twice.
  void put(int x, int y, Cell cell) {
    board_cell_at(x, y) = cell;
    if (cell == Cell::Grindle) ++game.grindles_left;
  }
  Recorder recorder;
};

using Log = std::vector<std::string>;

TEST(LevelGoesOn, OnlyQuitAndGameOverEndIt) {
  const struct {
    Mode mode;
    bool goes_on;
  } cases[] = {{Mode::Quit, false},      {Mode::Normal, true},    {Mode::LastStand, true},
               {Mode::SonicBlast, true}, {Mode::GameOver, false}, {Mode::OneToOne, true},
               {Mode::Repeat, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(state_level_goes_on(c.mode), c.goes_on) << static_cast<int>(c.mode);
  }
}

TEST_F(Rules, AGrindlesStepAndACrashAreReportedAsTheyHappen) {
  game.mode = Mode::Normal;
  game.player_x = 10;
  game.player_y = 10;
  put(9, 8, Cell::Grindle);  // two above meet on (10, 9)
  put(11, 8, Cell::Grindle);
  put(10, 13, Cell::Grindle);  // one below steps up
  // False means that the turn ends with the player free and a Grindle still on the board.
  EXPECT_FALSE(advance_grindles());
  // The Grindle from (11, 8) reaches (10, 9) first and is drawn stepping down. The one from (9, 8)
  // runs into it, so the same square is reported again as a heap, and the points follow. The third
  // is left over: 3 - 2 = 1.
  EXPECT_EQ(recorder.log,
            (Log{"11,8 E", "10,9 D", "9,8 E", "10,9 H", "points 20", "10,13 E", "10,12 U"}));
  EXPECT_EQ(game.grindles_left, 1);
}

TEST_F(Rules, TheLastCrashClearsTheLevel) {
  game.mode = Mode::LastStand;
  game.player_x = 10;
  game.player_y = 10;
  put(9, 8, Cell::Grindle);
  put(11, 8, Cell::Grindle);
  EXPECT_TRUE(advance_grindles());
  // The same crash of two pays 20 in Normal mode, as in the test above, and 30 in a Last Stand.
  EXPECT_EQ(game.score, 30);
  EXPECT_EQ(game.grindles_left, 0);
}

TEST_F(Rules, ACaughtPlayerEndsTheGame) {
  game.mode = Mode::LastStand;
  game.player_x = 0;
  game.player_y = 0;
  put(1, 1, Cell::Grindle);
  // True here as for a cleared level: a caller tells the two apart by the mode, which is GameOver
  // only when the player was caught.
  EXPECT_TRUE(advance_grindles());
  EXPECT_EQ(recorder.log, (Log{"0,0 Z", "caught in last stand"}));
  EXPECT_EQ(game.mode, Mode::GameOver);
}

TEST_F(Rules, ALevelStartsByShowingItsFiguresThenClearsAndSetsTheBoard) {
  game.level = 2;
  game.score = 50;
  game.seed = 7;
  game.player_x = 3;
  game.player_y = 4;
  put(20, 20, Cell::Heap);
  level_start();
  EXPECT_EQ(game.level, 3);
  // Going from level 2 to 3 adds 200 points to the 50.
  EXPECT_EQ(game.score, 250);
  EXPECT_EQ(game.grindles_left, 15);
  // The figures come before the board. Clearing reports the player's old square and the old heap
  // as empty; the new pieces are not reported one by one, only "ready" is.
  EXPECT_EQ(recorder.log,
            (Log{"level", "sonic", "score", "clearing", "3,4 E", "20,20 E", "ready"}));
  // Counts the squares themselves, so the figure in grindles_left is checked against the real
  // board.
  int grindles = 0;
  for (Cell cell : board.cells) grindles += cell == Cell::Grindle;
  EXPECT_EQ(grindles, 15);
  // The player is kept in player_x and player_y and not as a cell, so his square reads Empty.
  EXPECT_EQ(board_cell_at(game.player_x, game.player_y), Cell::Empty);
}

TEST_F(Rules, TheLastScrewdriverLatchesItsButtonAndTheNextLevelFreesIt) {
  game.mode = Mode::Normal;
  game.sonic_count = 1;
  game.player_x = 5;
  game.player_y = 5;
  put(4, 4, Cell::Grindle);
  EXPECT_TRUE(action_sonic());
  EXPECT_EQ(game.sonic_count, 0);
  EXPECT_EQ(game.score, 20);
  // Checked first because front() and back() need a log that is not empty.
  ASSERT_GE(recorder.log.size(), 3u);
  EXPECT_EQ(recorder.log.front(), "sonic");
  EXPECT_EQ(recorder.log.back(), "latch");
  recorder.log.clear();
  level_end();
  EXPECT_EQ(recorder.log, (Log{"unlatch"}));
}

}  // namespace
