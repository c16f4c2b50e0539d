// The player's actions with the rules alone: steps at the edges, heaps, the Sonic Screwdriver's
// points in a Last Stand, the Teleport's search and the two automatic modes.
#include "rules/actions.h"

#include <gtest/gtest.h>

#include "rules/state.h"
#include "rules_fixture.h"

namespace {

using Handler = bool (*)();

// One step as the tests expect it: dx and dy are the change in square. Rows count downwards, so
// digit 7, up and to the left, is -1, -1 and digit 2 is 0, 1.
struct Direction {
  char name;  // the keypad digit
  Handler handler;
  int dx, dy;
};

const Direction directions[] = {
    {'7', action_step_up_left, -1, -1}, {'8', action_step_up, 0, -1},
    {'9', action_step_up_right, 1, -1}, {'4', action_step_left, -1, 0},
    {'6', action_step_right, 1, 0},     {'1', action_step_down_left, -1, 1},
    {'2', action_step_down, 0, 1},      {'3', action_step_down_right, 1, 1},
};

// A digit found in refused must leave the player where he is; a digit missing from it must move
// him. At (12, 0) the string "789" refuses the three upward steps and lets 4, 6, 1, 2 and 3
// through.
struct EdgeCase {
  int x, y;
  const char* refused;  // keypad digits of the steps refused there
};

// The four corners, one square on each edge and one in the middle of the board of 26 by 25. A
// corner refuses five of the eight steps, an edge three, and the empty string in the middle none.
const EdgeCase edge_cases[] = {
    {0, 0, "78941"}, {12, 0, "789"},   {25, 0, "78963"}, {25, 12, "963"}, {25, 24, "96321"},
    {12, 24, "123"}, {0, 24, "74123"}, {0, 12, "741"},   {12, 12, ""},
};

TEST(Steps, RefusedOffTheBoardAtEveryEdgeAndCorner) {
  start_rules();
  for (const EdgeCase& e : edge_cases) {
    for (const Direction& d : directions) {
      // Set up again for each step, because an accepted one has moved the player.
      place_board(0, 0, {});
      // The window has no '@' in it, so the player is put on the square by hand. prev_x starts
      // equal to player_x, so the check further down can tell that the step itself leaves it
      // alone.
      game.player_x = game.prev_x = e.x;
      game.player_y = game.prev_y = e.y;
      // Called after the set-up, so the record holds only what the handler reports.
      note_draws();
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
  start_rules();
  // Grindles on all three neighbouring squares of the corner: staying takes the turn even then.
  place_board(0, 0, {"@G", "GG"});
  EXPECT_EQ(action_stay(), 1);
  EXPECT_EQ(game.player_x, 0);
  EXPECT_EQ(game.player_y, 0);
}

// One step near a heap: the window before and after it, the handler's result, the mode it leaves
// and the squares it reports. A refused step must leave the window as it was, so before and after
// are then the same.
struct HeapCase {
  const char* name;
  Handler handler;
  Mode mode;
  std::vector<std::string> before;
  std::vector<std::string> after;
  int result;
  Mode mode_after;
  // In the form of drawn_text(). A push reports only the heap's new square: from "..@#.." the heap
  // goes from column 3 to 4, giving "4,0 H". The square it left is the one the player steps on.
  const char* drawn;
};

// Windows with their top-left corner on square (0, 0).
const HeapCase heap_cases[] = {
    {"pushed right",
     action_step_right,
     Mode::Normal,
     {"..@#.."},
     {"...@#."},
     1,
     Mode::Normal,
     "4,0 H"},
    {"pushed down-left",
     action_step_down_left,
     Mode::Normal,
     {"...@", "..#.", "...."},
     {"....", "..@.", ".#.."},
     1,
     Mode::Normal,
     "1,2 H"},
    {"against the edge", action_step_left, Mode::Normal, {"#@.."}, {"#@.."}, 0, Mode::Normal, ""},
    {"against the top edge, diagonally",
     action_step_up_right,
     Mode::Normal,
     {".#..", "@..."},
     {".#..", "@..."},
     0,
     Mode::Normal,
     ""},
    {"against another heap",
     action_step_right,
     Mode::Normal,
     {"@##."},
     {"@##."},
     0,
     Mode::Normal,
     ""},
    {"against a Grindle", action_step_right, Mode::Normal, {"@#G."}, {"@#G."}, 0, Mode::Normal, ""},
    {"a Grindle in the way",
     action_step_right,
     Mode::Normal,
     {"@G.."},
     {"@G.."},
     0,
     Mode::Normal,
     ""},
    {"a repeat stops at a heap",
     action_step_right,
     Mode::Repeat,
     {"@#.."},
     {"@#.."},
     0,
     Mode::Normal,
     ""},
    {"a repeat stops at a blocked heap",
     action_step_right,
     Mode::Repeat,
     {"@##."},
     {"@##."},
     0,
     Mode::Normal,
     ""},
    {"a repeat walks on where nothing is in the way",
     action_step_right,
     Mode::Repeat,
     {"@..."},
     {".@.."},
     1,
     Mode::Repeat,
     ""},
};

// Since the windows start at (0, 0), their left and top sides are the board's own edges, which the
// two edge cases depend on.
TEST(Steps, Heaps) {
  start_rules();
  for (const HeapCase& c : heap_cases) {
    SCOPED_TRACE(c.name);
    place_board(0, 0, c.before);
    // Set for each case, as a handler may change it: a repeat stopped by a heap leaves Normal
    // behind.
    game.mode = c.mode;
    note_draws();
    EXPECT_EQ(c.handler(), c.result);
    // Taken from the first row, so the rows of a window must all have the same length.
    const int width = static_cast<int>(c.before[0].size());
    const int height = static_cast<int>(c.before.size());
    EXPECT_EQ(board_window(0, 0, width, height), c.after);
    EXPECT_EQ(game.mode, c.mode_after);
    EXPECT_EQ(drawn_text(), c.drawn);
  }
}

// Two Grindles stand diagonally beside the player at (10, 10), and 2 x 20 makes the 40 points. The
// mode must still be LastStand after the blast.
TEST(Sonic, InLastStandTheBlastStillScoresTwenty) {
  start_rules();
  place_board(9, 9, {"G..", ".@.", "..G"});
  game.sonic_count = 1;
  game.mode = Mode::LastStand;
  EXPECT_EQ(action_sonic(), 1);
  EXPECT_EQ(game.score, 40);
  EXPECT_EQ(game.mode, Mode::LastStand);
}

// The square being left is marked during the search: a draw that lands on it is passed over.
TEST(Teleport, NeverLandsWhereThePlayerStands) {
  start_rules();
  game.seed = 99;
  // Foretells the draws the search will make from the same seed, column first and then row. The
  // first pair becomes the player's own square and the second the square where he must land.
  Lcg lcg{game.seed};
  const int first_x = static_cast<int>(lcg.below(26));
  const int first_y = static_cast<int>(lcg.below(25));
  const int second_x = static_cast<int>(lcg.below(26));
  const int second_y = static_cast<int>(lcg.below(25));
  // With equal pairs the second draw would be passed over as well, and the expected landing square
  // would be wrong.
  ASSERT_FALSE(first_x == second_x && first_y == second_y);
  place_board(0, 0, {});
  game.player_x = game.prev_x = first_x;
  game.player_y = game.prev_y = first_y;
  game.grindles_left = 0;
  game.first_teleport = 0;
  EXPECT_EQ(action_teleport(), 1);
  EXPECT_EQ(game.player_x, second_x);
  EXPECT_EQ(game.player_y, second_y);
  // The mark on the old square has to be gone again after the search, or the board would keep a
  // piece that is not there.
  EXPECT_EQ(board_cell_at(first_x, first_y), Cell::Empty);
}

TEST(AutomaticModes, LastStandTakesTheTurn) {
  start_rules();
  // The Grindle at (11, 11) touches the player at (10, 10); the Last Stand is accepted all the
  // same.
  place_board(9, 9, {"...", ".@.", "..G"});
  EXPECT_EQ(action_last_stand(), 1);
  EXPECT_EQ(game.mode, Mode::LastStand);
}

TEST(AutomaticModes, OneToOneWithNoGrindleNear) {
  start_rules();
  // The player is at (10, 10) and the Grindle at (12, 11), two columns away and so not beside him.
  place_board(9, 9, {"....", ".@..", "...G"});
  game.mode = Mode::Repeat;
  EXPECT_EQ(action_one_to_one(), 1);
  EXPECT_EQ(game.mode, Mode::OneToOne);
}

}  // namespace
