// Setting up a level, ending it, and ending a game.
#include "rules/level.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "chase_fixture.h"
#include "game/main_loop.h"
#include "halloffame/hof_file.h"
#include "hosts/headless/host_headless.h"
#include "kit/gfx.h"
#include "rules/state.h"
#include "ui/widgets.h"

namespace {

int count_cells(Cell code) {
  int count = 0;
  for (Cell cell : board.cells) count += cell == code;
  return count;
}

TEST(StartLevel, TheFirstLevelOfAGame) {
  start_program();
  game_start();
  note_draws();
  level_start();
  EXPECT_EQ(game.level, 1);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.sonic_count, 1);
  EXPECT_EQ(game.first_teleport, 1);
  EXPECT_EQ(game.mode, Mode::Normal);
  EXPECT_EQ(game.grindles_left, 5);
  EXPECT_EQ(count_cells(Cell::Grindle), 5);
  EXPECT_EQ(count_cells(Cell::Heap), 0);
  EXPECT_EQ(board_cell_at(game.player_x, game.player_y), Cell::Empty);
  EXPECT_EQ(game.prev_x, game.player_x);
  EXPECT_EQ(game.prev_y, game.player_y);
  // The status numbers: Level 1 at the left, Sonic " 1" in the middle, Score 0 at the right.
  auto yellow_in = [](int x1, int x2) {
    int n = 0;
    for (int x = x1; x <= x2; ++x) {
      for (int y = 40; y <= 56; ++y) n += kit_pixel(x, y) == 14;
    }
    return n;
  };
  EXPECT_GT(yellow_in(516, 523), 0);
  EXPECT_GT(yellow_in(556, 563), 0);
  EXPECT_GT(yellow_in(607, 614), 0);
}

TEST(StartLevel, ErasesThePreviousBoardThenDrawsTheNewOne) {
  start_program();
  game_start();
  place_board(3, 3, {"G.#", ".@.", "..G"});
  game.level = 2;
  note_draws();
  level_start();
  const auto& d = drawn_squares();
  // First the player's square, then every square the old board still held, column by column.
  ASSERT_GE(d.size(), 4u);
  EXPECT_EQ(drawn_text().substr(0, 28), "4,4 E  3,3 E  5,3 E  5,5 E  ");
  // Then the new board: its 15 Grindles, then the three blinks of the player.
  size_t pieces = 0;
  for (size_t i = 4; i < d.size(); ++i) {
    if (d[i].code == Picture::Grindle) {
      ++pieces;
      EXPECT_EQ(board_cell_at(d[i].x, d[i].y), Cell::Grindle);
    }
  }
  EXPECT_EQ(pieces, 15u);
  ASSERT_EQ(d.size(), 4u + 15u + 6u);
  for (size_t i = d.size() - 6; i < d.size(); ++i) {
    EXPECT_EQ(d[i].x, game.player_x);
    EXPECT_EQ(d[i].y, game.player_y);
    EXPECT_EQ(d[i].code, (i - (d.size() - 6)) % 2 == 0 ? Picture::PlayerHit : Picture::Player);
  }
  EXPECT_EQ(game.level, 3);
  EXPECT_EQ(game.score, 200);
  EXPECT_EQ(count_cells(Cell::Grindle), 15);
  EXPECT_EQ(count_cells(Cell::Heap), 0);
}

TEST(StartLevel, ClearingLevelThreeAddsThreeHundred) {
  start_program();
  game_start();
  game.level = 3;
  game.score = 1234;
  level_start();
  EXPECT_EQ(game.level, 4);
  EXPECT_EQ(game.score, 1534);
  EXPECT_EQ(game.grindles_left, 20);
}

// Up to level 129 every Grindle fits beside the player; from 130 on the board stays full at 645,
// with the player on one of the five squares left, and set-up always ends.
TEST(StartLevel, FullBoardsFromLevel129On) {
  start_program();
  game.quiet = 1;
  for (int level : {128, 129, 130, 131, 200, 400, 2000}) {
    game_start();
    game.level = level;
    game.score = 0;
    level_start();
    const int expected = level + 1 < 129 ? 5 * (level + 1) : 645;
    EXPECT_EQ(game.grindles_left, expected) << "level " << level + 1;
    EXPECT_EQ(count_cells(Cell::Grindle), expected);
    EXPECT_EQ(board_cell_at(game.player_x, game.player_y), Cell::Empty);
    EXPECT_EQ(game.score, 100 * level) << "the bonus never turns negative";
  }
}

TEST(EndLevel, LeavesTheAutomaticModesAndCountsScrewdrivers) {
  struct Case {
    Mode mode;
    int sonic_count, first_teleport;
    Mode mode_after;
    int sonic_after;
    int button;  // the aid button drawn up, or -1
  };
  const Case cases[] = {
      {Mode::Normal, 1, 1, Mode::Normal, 2, -1},     {Mode::Normal, 1, 0, Mode::Normal, 1, -1},
      {Mode::LastStand, 2, 1, Mode::Normal, 3, 0},   {Mode::OneToOne, 0, 0, Mode::Normal, 0, 1},
      {Mode::GameOver, 0, 1, Mode::GameOver, 1, -1}, {Mode::Quit, 3, 1, Mode::Quit, 4, -1},
  };
  start_program();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << static_cast<int>(c.mode) << " sonic " << c.sonic_count);
    for (int i = 0; i < 3; ++i) ui_group_draw_button(aid_group, i, Press::Down);
    aid_group.latched = c.sonic_count == 0 ? 4 : 0;
    game.mode = c.mode;
    game.sonic_count = c.sonic_count;
    game.first_teleport = c.first_teleport;
    level_end();
    EXPECT_EQ(game.mode, c.mode_after);
    EXPECT_EQ(game.sonic_count, c.sonic_after);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(aid_button_face(i), i == c.button ? 7 : 5);
    // No Screwdriver left: the latch lets go and the button comes up.
    EXPECT_EQ(aid_group.latched & 4, 0);
    EXPECT_EQ(aid_button_face(2), c.sonic_count == 0 ? 7 : 5);
  }
}

bool status_bar_black() {
  for (int x = 509; x <= 622; ++x) {
    for (int y = 36; y <= 58; ++y) {
      if (kit_pixel(x, y) != 0) return false;
    }
  }
  return true;
}

TEST(EndGame, WithoutPointsNothingIsRecordedAndTheNumbersAreCleared) {
  start_program();
  game_start();
  level_start();
  const int32_t games = hof.games_played;
  game.mode = Mode::GameOver;
  game.score = 0;
  game_end();
  EXPECT_EQ(hof.games_played, games);
  EXPECT_TRUE(status_bar_black());
  kit_rect(0, 0, 0, 0, RectStyle::filled);
  EXPECT_EQ(kit_pixel(0, 0), 7) << "the fill is left solid grey";
}

TEST(EndGame, QuittingRecordsNothingAndLeavesTheNumbers) {
  start_program();
  game_start();
  level_start();
  const int32_t games = hof.games_played;
  game.mode = Mode::Quit;
  game.score = 500;
  game_end();
  EXPECT_EQ(hof.games_played, games);
  EXPECT_FALSE(status_bar_black());
}

TEST(EndGame, AScoreIsRecordedAndTheBestCardShowsItsPlace) {
  start_program();
  game_start();
  level_start();
  const int32_t games = hof.games_played;
  game.mode = Mode::GameOver;
  game.level = 4;
  game.score = 1000000;
  uint8_t best_face_while_open = 0;
  headless_call(0, [] {});
  headless_call(500, [&] { best_face_while_open = command_button_face(2); });
  headless_key(100, 13);  // closes the card (and ends a name entry, if it asks for one)
  headless_key(500, 13);
  headless_call(10000, [] {});
  game_end();
  EXPECT_EQ(hof.games_played, games + 1);
  EXPECT_EQ(hof.entries[0].score, 1000000);
  EXPECT_EQ(hof.entries[0].level, 4);
  EXPECT_EQ(best_face_while_open, 5) << "the Best card was open";
  EXPECT_TRUE(status_bar_black());
}

// The file has the game as soon as it ends, though it made no place: no kill or crash after
// it can lose it.
TEST(EndGame, AGameWithoutAPlaceIsOnTheFileAsSoonAsItEnds) {
  start_program();
  for (HofEntry& entry : hof.entries) entry.score = 10000;
  game_start();
  level_start();
  game.mode = Mode::GameOver;
  game.score = 300;
  game_end();

  std::ifstream in(use_fresh_hof_dir() + "/skran.hof", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), static_cast<size_t>(hof_file_bytes));
  HallOfFame saved{};
  hof_decode_section(bytes.data(), saved);
  EXPECT_EQ(saved.games_played, 1);
  EXPECT_FLOAT_EQ(saved.average_score, 300.0f);
  EXPECT_EQ(saved.entries[9].score, 10000);
}

}  // namespace
