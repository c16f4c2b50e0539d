// The player's actions: steps at the edges, heaps, the Sonic Screwdriver, the Teleport and
// the two automatic modes.
#include "rules/actions.h"

#include <gtest/gtest.h>

#include "chase_fixture.h"
#include "hosts/headless/host_headless.h"
#include "rules/advance.h"
#include "rules/state.h"
#include "ui/widgets.h"

namespace {

using Handler = bool (*)();

struct Direction {
  char name;  // the keypad digit
  Handler handler;
  int dx, dy;
};

const Direction directions[] = {
    {'7', step_up_left, -1, -1}, {'8', step_up, 0, -1},        {'9', step_up_right, 1, -1},
    {'4', step_left, -1, 0},     {'6', step_right, 1, 0},      {'1', step_down_left, -1, 1},
    {'2', step_down, 0, 1},      {'3', step_down_right, 1, 1},
};

struct EdgeCase {
  int x, y;
  const char* refused;  // keypad digits of the steps refused there
};

const EdgeCase edge_cases[] = {
    {0, 0, "78941"}, {12, 0, "789"},   {25, 0, "78963"}, {25, 12, "963"}, {25, 24, "96321"},
    {12, 24, "123"}, {0, 24, "74123"}, {0, 12, "741"},   {12, 12, ""},
};

TEST(Steps, RefusedOffTheBoardAtEveryEdgeAndCorner) {
  start_program();
  for (const EdgeCase& e : edge_cases) {
    for (const Direction& d : directions) {
      place_board(0, 0, {});
      game.player_x = game.prev_x = e.x;
      game.player_y = game.prev_y = e.y;
      record_draws();
      const bool refused = std::string(e.refused).find(d.name) != std::string::npos;
      const int result = d.handler();
      SCOPED_TRACE(testing::Message() << "at " << e.x << "," << e.y << " step " << d.name);
      EXPECT_EQ(result, refused ? 0 : 1);
      EXPECT_EQ(game.player_x, refused ? e.x : e.x + d.dx);
      EXPECT_EQ(game.player_y, refused ? e.y : e.y + d.dy);
      EXPECT_EQ(game.prev_x, e.x) << "the piece is redrawn by the command reader";
      EXPECT_TRUE(drawn_squares().empty());
    }
  }
}

TEST(Steps, StayAlwaysTakesTheTurn) {
  start_program();
  place_board(0, 0, {"@G", "GG"});
  EXPECT_EQ(stay(), 1);
  EXPECT_EQ(game.player_x, 0);
  EXPECT_EQ(game.player_y, 0);
}

struct HeapCase {
  const char* name;
  Handler handler;
  Mode mode;
  std::vector<std::string> before;
  std::vector<std::string> after;
  int result;
  Mode mode_after;
  const char* drawn;
};

// Windows with their top-left corner on square (0, 0).
const HeapCase heap_cases[] = {
    {"pushed right", step_right, Mode::Normal, {"..@#.."}, {"...@#."}, 1, Mode::Normal, "4,0 H"},
    {"pushed down-left",
     step_down_left,
     Mode::Normal,
     {"...@", "..#.", "...."},
     {"....", "..@.", ".#.."},
     1,
     Mode::Normal,
     "1,2 H"},
    {"against the edge", step_left, Mode::Normal, {"#@.."}, {"#@.."}, 0, Mode::Normal, ""},
    {"against the top edge, diagonally",
     step_up_right,
     Mode::Normal,
     {".#..", "@..."},
     {".#..", "@..."},
     0,
     Mode::Normal,
     ""},
    {"against another heap", step_right, Mode::Normal, {"@##."}, {"@##."}, 0, Mode::Normal, ""},
    {"against a Grindle", step_right, Mode::Normal, {"@#G."}, {"@#G."}, 0, Mode::Normal, ""},
    {"a Grindle in the way", step_right, Mode::Normal, {"@G.."}, {"@G.."}, 0, Mode::Normal, ""},
    {"a repeat stops at a heap", step_right, Mode::Repeat, {"@#.."}, {"@#.."}, 0, Mode::Normal, ""},
    {"a repeat stops at a blocked heap",
     step_right,
     Mode::Repeat,
     {"@##."},
     {"@##."},
     0,
     Mode::Normal,
     ""},
    {"a repeat walks on where nothing is in the way",
     step_right,
     Mode::Repeat,
     {"@..."},
     {".@.."},
     1,
     Mode::Repeat,
     ""},
};

TEST(Steps, Heaps) {
  start_program();
  for (const HeapCase& c : heap_cases) {
    SCOPED_TRACE(c.name);
    place_board(0, 0, c.before);
    game.mode = c.mode;
    record_draws();
    EXPECT_EQ(c.handler(), c.result);
    const int width = static_cast<int>(c.before[0].size());
    const int height = static_cast<int>(c.before.size());
    EXPECT_EQ(board_window(0, 0, width, height), c.after);
    EXPECT_EQ(game.mode, c.mode_after);
    EXPECT_EQ(drawn_text(), c.drawn);
  }
}

TEST(Sonic, DestroysTheGrindlesAroundForTwentyEach) {
  start_program();
  place_board(9, 9, {"G#G.", ".@G.", "...G"});
  game.sonic_count = 2;
  game.score = 5;
  game.mode = Mode::Normal;
  record_draws();
  const uint64_t start_ms = headless_now_ms();
  EXPECT_EQ(cmd_sonic(), 1);
  EXPECT_GE(headless_now_ms() - start_ms, 50u);
  EXPECT_EQ(board_window(9, 9, 4, 3), (std::vector<std::string>{".#..", ".@..", "...G"}));
  EXPECT_EQ(game.score, 5 + 60);
  EXPECT_EQ(game.grindles_left, 1);
  EXPECT_EQ(game.sonic_count, 1);
  EXPECT_EQ(game.mode, Mode::Normal) << "the blast's own mode is put back";
  EXPECT_EQ(drawn_text(),
            "9,9 Z  10,9 Z  11,9 Z  9,10 Z  11,10 Z  9,11 Z  10,11 Z  11,11 Z  "
            "9,9 E  10,9 H  11,9 E  9,10 E  11,10 E  9,11 E  10,11 E  11,11 E");
  EXPECT_EQ(aid_button_face(2), 7) << "a Screwdriver is left: drawn up";
  EXPECT_EQ(aid_group.latched & 4, 0);
}

TEST(Sonic, InLastStandTheBlastStillScoresTwenty) {
  start_program();
  place_board(9, 9, {"G..", ".@.", "..G"});
  game.sonic_count = 1;
  game.mode = Mode::LastStand;
  EXPECT_EQ(cmd_sonic(), 1);
  EXPECT_EQ(game.score, 40);
  EXPECT_EQ(game.mode, Mode::LastStand);
}

TEST(Sonic, NoGrindleAroundStillCostsAScrewdriverAndFlashes) {
  start_program();
  place_board(0, 0, {"@.", ".#", "..", "..G"});
  game.sonic_count = 1;
  record_draws();
  const uint64_t start_ms = headless_now_ms();
  const int clicks = crash_clicks_during([] { EXPECT_EQ(cmd_sonic(), 1); });
  EXPECT_EQ(clicks, 0) << "nothing destroyed, no click";
  EXPECT_GE(headless_now_ms() - start_ms, 50u);
  EXPECT_EQ(game.sonic_count, 0);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.grindles_left, 1);
  // In the corner only three neighbours lie on the board.
  EXPECT_EQ(drawn_text(), "1,0 Z  0,1 Z  1,1 Z  1,0 E  0,1 E  1,1 H");
  EXPECT_EQ(aid_group.latched & 4, 4) << "the last one used: latched down";
  EXPECT_EQ(aid_button_face(2), 5);
}

TEST(Sonic, NoneLeftDoesNothing) {
  start_program();
  place_board(9, 9, {"G..", ".@.", "..."});
  game.sonic_count = 0;
  record_draws();
  const uint64_t start_ms = headless_now_ms();
  EXPECT_EQ(cmd_sonic(), 0);
  EXPECT_EQ(headless_now_ms(), start_ms);
  EXPECT_EQ(game.sonic_count, 0);
  EXPECT_EQ(board_window(9, 9, 3, 3), (std::vector<std::string>{"G..", ".@.", "..."}));
  EXPECT_TRUE(drawn_squares().empty());
}

// The game's own generator, run ahead from its seed to know where a Teleport will land; the
// seed is left as it was, so the Teleport draws the same.
struct Lcg {
  uint32_t seed;
  uint16_t below(uint16_t n) {
    const uint32_t saved = game.seed;
    game.seed = seed;
    const int value = random_below(n);
    seed = game.seed;
    game.seed = saved;
    return static_cast<uint16_t>(value);
  }
};

TEST(Teleport, TheFirstOfALevelBlastsAroundBothSquares) {
  start_program();
  game.seed = 4242;
  Lcg lcg{game.seed};
  const int tx = static_cast<int>(lcg.below(26));
  const int ty = static_cast<int>(lcg.below(25));
  // The player far from the landing square, Grindles around both and one further away.
  const int px = tx < 13 ? 20 : 4;
  const int py = ty < 12 ? 20 : 4;
  place_board(0, 0, {});
  game.player_x = game.prev_x = px;
  game.player_y = game.prev_y = py;
  cell_at(px - 1, py) = Cell::Grindle;
  cell_at(px + 1, py + 1) = Cell::Grindle;
  cell_at(tx, ty == 0 ? 1 : ty - 1) = Cell::Grindle;
  cell_at(px + 3, py) = Cell::Grindle;
  game.grindles_left = 4;
  game.first_teleport = 1;
  game.mode = Mode::Normal;
  group_draw_button(aid_group, 3, Press::Down);
  record_draws();

  EXPECT_EQ(cmd_teleport(), 1);
  EXPECT_EQ(game.player_x, tx);
  EXPECT_EQ(game.player_y, ty);
  EXPECT_EQ(game.prev_x, tx);
  EXPECT_EQ(game.prev_y, ty);
  EXPECT_EQ(game.first_teleport, 0);
  EXPECT_EQ(game.score, 60);
  EXPECT_EQ(game.grindles_left, 1);
  EXPECT_EQ(cell_at(px + 3, py), Cell::Grindle);
  EXPECT_EQ(cell_at(px, py), Cell::Empty);
  EXPECT_EQ(game.mode, Mode::Normal);
  EXPECT_EQ(aid_button_face(3), 7);

  // Eight flashes and eight redraws around the old square, the piece moved, the same around
  // the new square (fewer at an edge).
  const auto& d = drawn_squares();
  ASSERT_GE(d.size(), 16u + 2u);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_LE(std::abs(d[i].x - px), 1);
    EXPECT_LE(std::abs(d[i].y - py), 1);
    EXPECT_EQ(d[i].code, i < 8 ? Picture::PlayerHit : Picture::Empty);
  }
  EXPECT_EQ(d[16].x, px);
  EXPECT_EQ(d[16].code, Picture::Empty);
  EXPECT_EQ(d[17].x, tx);
  EXPECT_EQ(d[17].y, ty);
  EXPECT_EQ(d[17].code, Picture::Player);
  size_t around_new = 0;
  for (size_t i = 18; i < d.size(); ++i) {
    if (std::abs(d[i].x - tx) <= 1 && std::abs(d[i].y - ty) <= 1) ++around_new;
  }
  EXPECT_EQ(around_new, d.size() - 18) << drawn_text();
  EXPECT_EQ(d[18].code, Picture::PlayerHit);
  EXPECT_EQ(advance_grindles(), 0) << "the player survives the turn";
}

TEST(Teleport, TheSecondOfALevelLandsNextToAGrindleAndIsCaught) {
  start_program();
  game.seed = 777;
  Lcg lcg{game.seed};
  const int tx = static_cast<int>(lcg.below(26));
  const int ty = static_cast<int>(lcg.below(25));
  const int px = tx < 13 ? 20 : 4;
  const int py = ty < 12 ? 20 : 4;
  place_board(0, 0, {});
  game.player_x = game.prev_x = px;
  game.player_y = game.prev_y = py;
  const int gx = tx == 25 ? 24 : tx + 1;
  cell_at(gx, ty) = Cell::Grindle;
  game.grindles_left = 1;
  game.first_teleport = 0;
  record_draws();
  EXPECT_EQ(cmd_teleport(), 1);
  EXPECT_EQ(game.player_x, tx);
  EXPECT_EQ(game.player_y, ty);
  EXPECT_EQ(cell_at(gx, ty), Cell::Grindle);
  EXPECT_EQ(drawn_text(), std::to_string(px) + "," + std::to_string(py) + " E  " +
                              std::to_string(tx) + "," + std::to_string(ty) + " P");
  headless_call(0, [] {});
  headless_key(100, ' ');
  headless_call(10000, [] {});
  EXPECT_EQ(advance_grindles(), 1);
  EXPECT_EQ(game.mode, Mode::GameOver);
}

// The square being left is marked during the search: a draw that lands on it is passed over.
TEST(Teleport, NeverLandsWhereThePlayerStands) {
  start_program();
  game.seed = 99;
  Lcg lcg{game.seed};
  const int first_x = static_cast<int>(lcg.below(26));
  const int first_y = static_cast<int>(lcg.below(25));
  const int second_x = static_cast<int>(lcg.below(26));
  const int second_y = static_cast<int>(lcg.below(25));
  ASSERT_FALSE(first_x == second_x && first_y == second_y);
  place_board(0, 0, {});
  game.player_x = game.prev_x = first_x;
  game.player_y = game.prev_y = first_y;
  game.grindles_left = 0;
  game.first_teleport = 0;
  EXPECT_EQ(cmd_teleport(), 1);
  EXPECT_EQ(game.player_x, second_x);
  EXPECT_EQ(game.player_y, second_y);
  EXPECT_EQ(cell_at(first_x, first_y), Cell::Empty);
}

TEST(AutomaticModes, LastStandTakesTheTurn) {
  start_program();
  place_board(9, 9, {"...", ".@.", "..G"});
  EXPECT_EQ(cmd_last_stand(), 1);
  EXPECT_EQ(game.mode, Mode::LastStand);
}

TEST(AutomaticModes, OneToOneWithAGrindleAlreadyNextToThePlayer) {
  start_program();
  place_board(9, 9, {"...", ".@.", "..G"});
  game.mode = Mode::Normal;
  group_draw_button(aid_group, 1, Press::Down);
  EXPECT_EQ(cmd_one_to_one(), 0);
  EXPECT_EQ(game.mode, Mode::Normal);
  EXPECT_EQ(aid_button_face(1), 7);
}

TEST(AutomaticModes, OneToOneWithNoGrindleNear) {
  start_program();
  place_board(9, 9, {"....", ".@..", "...G"});
  game.mode = Mode::Repeat;
  EXPECT_EQ(cmd_one_to_one(), 1);
  EXPECT_EQ(game.mode, Mode::OneToOne);
}

}  // namespace
