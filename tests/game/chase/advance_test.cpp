// The Grindles' turn on small boards: where each Grindle goes, what is drawn in which order,
// the points and the Grindles left after one call.
#include "rules/advance.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>

#include "chase_fixture.h"
#include "hosts/headless/host_headless.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "rules/state.h"
#include "sound/speaker.h"
#include "ui/widgets.h"

namespace {

// One board before and after a single call of advance_grindles, with all it should report, score,
// sound and draw.
struct AdvanceCase {
  const char* name;
  // Board square of the top-left character of before and after.
  int ox, oy;
  std::vector<std::string> before;
  Mode mode;
  std::vector<std::string> after;
  // 1 when the turn ends the level, 0 when play goes on; being caught gives 1 too, but has its own
  // tests.
  int result;
  int32_t score;
  int grindles_left;
  // One for each crash, even where the mode gives no points.
  int clicks;
  const char* drawn;
};

// The rows pin down the order of the turn: the ring of squares nearest the player moves first, and
// within a ring the top side goes, then left, bottom and right, starting from the top right
// corner. So in the corner case 12,8 steps down, 8,8 right, 8,12 up and 12,12 left. Two Grindles
// that meet leave a heap and score 2 * 10 in Normal; one that walks into a heap scores 10 and the
// heap is not drawn again, so three above score 20 + 10 with two clicks.
const AdvanceCase advance_cases[] = {
    {"straight approach",
     8,
     8,
     {"..G..", ".....", "..@..", ".....", "....."},
     Mode::Normal,
     {".....", "..G..", "..@..", ".....", "....."},
     0,
     0,
     1,
     0,
     "10,8 E  10,9 D"},
    {"a file of Grindles moves as one",
     8,
     7,
     {"..G..", "..G..", ".....", "..@.."},
     Mode::Normal,
     {".....", "..G..", "..G..", "..@.."},
     0,
     0,
     2,
     0,
     "10,8 E  10,9 D  10,7 E  10,8 D"},
    {"two above meet, the right one first",
     8,
     8,
     {".G.G.", ".....", "..@..", ".....", "G...."},
     Mode::Normal,
     {".....", "..#..", "..@..", ".G...", "....."},
     0,
     20,
     1,
     1,
     "11,8 E  10,9 D  9,8 E  10,9 H  8,12 E  9,11 U"},
    {"two above meet in Last Stand",
     8,
     8,
     {".G.G.", ".....", "..@.."},
     Mode::LastStand,
     {".....", "..#..", "..@.."},
     1,
     30,
     0,
     1,
     "11,8 E  10,9 D  9,8 E  10,9 H"},
    {"three above: a heap, and the third walks into it",
     8,
     8,
     {".GGG.", ".....", "..@.."},
     Mode::Normal,
     {".....", "..#..", "..@.."},
     1,
     30,
     0,
     2,
     "11,8 E  10,9 D  10,8 E  10,9 H  9,8 E"},
    {"each corner belongs to one side and moves diagonally",
     8,
     8,
     {"G...G", ".....", "..@..", ".....", "G...G"},
     Mode::Normal,
     {".....", ".G.G.", "..@..", ".G.G.", "....."},
     0,
     0,
     4,
     0,
     "12,8 E  11,9 D  8,8 E  9,9 R  8,12 E  9,11 U  12,12 E  11,11 L"},
    {"a Grindle walks into an old heap",
     7,
     7,
     {"...G...", "...#...", ".......", "...@...", ".......", ".......", "......G"},
     Mode::Normal,
     {".......", "...#...", ".......", "...@...", ".......", ".....G.", "......."},
     0,
     10,
     1,
     1,
     "10,7 E  13,13 E  12,12 L"},
    {"the player in the top-left corner: bottom and right sides only",
     0,
     0,
     {"@.G.", "...G", "G.G.", ".G.."},
     Mode::Normal,
     {"@GG.", "GG..", "G...", "...."},
     0,
     0,
     5,
     0,
     "0,2 E  0,1 U  2,2 E  1,1 L  2,0 E  1,0 L  1,3 E  0,2 U  3,1 E  2,0 L"},
    {"the player in the bottom-right corner: top and left sides only",
     23,
     22,
     {"G.G", "...", "G.@"},
     Mode::Normal,
     {"...", ".GG", ".G@"},
     0,
     0,
     3,
     0,
     "25,22 E  25,23 D  23,22 E  24,23 R  23,24 E  24,24 R"},
    {"the last two meet in the middle of a side: the level ends",
     7,
     7,
     {".......", ".......", "G......", "...@...", "G......", ".......", "......."},
     Mode::Normal,
     {".......", ".......", ".......", ".#.@...", ".......", ".......", "......."},
     1,
     20,
     0,
     1,
     "7,9 E  8,10 R  7,11 E  8,10 H"},
    {"crashes in One-to-one score nothing",
     8,
     8,
     {".G.G.", ".....", "..@.."},
     Mode::OneToOne,
     {".....", "..#..", "..@.."},
     1,
     0,
     0,
     1,
     "11,8 E  10,9 D  9,8 E  10,9 H"},
    {"crashes in a repeat score nothing",
     8,
     8,
     {".G.G.", ".....", "..@.."},
     Mode::Repeat,
     {".....", "..#..", "..@.."},
     1,
     0,
     0,
     1,
     "11,8 E  10,9 D  9,8 E  10,9 H"},
};

// Lets a failing case print as its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const AdvanceCase& c) { return out << c.name; }

class AdvanceTable : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(AdvanceTable, OneCall) {
  const AdvanceCase& c = GetParam();
  start_program();
  place_board(c.ox, c.oy, c.before);
  game.mode = c.mode;
  game.score = 0;
  note_draws();
  // Neither 0 nor 1, so a result that was never assigned would fail.
  int result = -1;
  const int clicks = crash_clicks_during([&] { result = advance_grindles(); });
  const int width = static_cast<int>(c.before[0].size());
  const int height = static_cast<int>(c.before.size());
  EXPECT_EQ(board_window(c.ox, c.oy, width, height), c.after);
  // The window alone would miss a Grindle that stepped out of it.
  EXPECT_EQ(pieces_outside(c.ox, c.oy, width, height), 0);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(game.score, c.score);
  EXPECT_EQ(game.grindles_left, c.grindles_left);
  EXPECT_EQ(clicks, c.clicks);
  EXPECT_EQ(drawn_text(), c.drawn);
  EXPECT_EQ(game.mode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(Boards, AdvanceTable, ::testing::ValuesIn(advance_cases),
                         [](const ::testing::TestParamInfo<AdvanceCase>& param_info) {
                           // GoogleTest takes only letters, digits and underscores in a test name,
                           // so "straight approach" becomes straightapproach; names must still
                           // differ once spaces and punctuation are dropped.
                           std::string name;
                           for (const char* p = param_info.param.name; *p; ++p) {
                             // The cast matters: isalnum on a negative char is undefined
                             // behaviour.
                             if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// The straight approach, the turn after: the Grindle above the player catches it before
// anything moves, and the game waits for an answer with the tune playing.
TEST(Caught, NextTurnAfterTheApproach) {
  start_program();
  place_board(8, 8, {"..G..", ".....", "..@.."});
  ASSERT_EQ(advance_grindles(), 0);

  int tune_notes_while_waiting = -1;
  headless_call(0, [] {});  // marks the moment the sequence starts waiting
  // Delays add up: the sample is taken at 200 ms and the key comes at 300 ms, hence the bound
  // checked below.
  headless_call(200, [&] { tune_notes_while_waiting = sound_notes_left(); });
  headless_key(100, ' ');
  headless_call(10000, [] {});  // keeps the script from running out
  note_draws();
  const uint64_t start_ms = headless_now_ms();
  EXPECT_EQ(advance_grindles(), 1);
  EXPECT_EQ(game.mode, Mode::GameOver);
  // Only the player's square is drawn, as hit; the Grindle that catches does not move, so the
  // board below is the one left by the first turn.
  EXPECT_EQ(drawn_text(), "10,10 Z");
  EXPECT_EQ(board_window(8, 8, 5, 3), (std::vector<std::string>{".....", "..G..", "..@.."}));
  EXPECT_GT(tune_notes_while_waiting, 0);
  EXPECT_EQ(sound_notes_left(), 0) << "the answer cuts the tune short";
  EXPECT_GE(headless_now_ms() - start_ms, 300u);
  EXPECT_EQ(kbd_key_waiting(), 0) << "the answering key is thrown away";
}

// x and y are typed before the wait begins; had either counted as the answer, the wait would end
// before the 500 ms the later space takes.
TEST(Caught, KeysTypedBeforeTheSequenceDoNotAnswerIt) {
  start_program();
  place_board(8, 8, {"..@G."});
  headless_key(0, 'x');
  headless_key(0, 'y');
  headless_call(0, [] {});
  headless_key(500, ' ');
  headless_call(10000, [] {});
  const uint64_t start_ms = headless_now_ms();
  EXPECT_EQ(advance_grindles(), 1);
  EXPECT_GE(headless_now_ms() - start_ms, 500u);
  EXPECT_EQ(game.mode, Mode::GameOver);
}

// Held when the player is caught, the button must first be let go, so the sequence still
// waits for a fresh key or click.
TEST(Caught, AHeldButtonIsFirstReleased) {
  start_program();
  place_board(8, 8, {"..@G."});
  headless_mouse_move(0, 100, 100);
  headless_mouse_button(0, true);
  // The press has to be taken in before the turn begins, which the assertion then checks;
  // otherwise nothing would be held when the player is caught.
  kit_poll(false);
  kit_poll(false);
  ASSERT_EQ(mouse_state() & 1, 1);
  headless_mouse_button(300, false);
  headless_click(400, 200, 200);
  headless_call(10000, [] {});
  const uint64_t start_ms = headless_now_ms();
  EXPECT_EQ(advance_grindles(), 1);
  // 300 ms until the release and 400 more until the fresh click; the release itself is not an
  // answer.
  EXPECT_GE(headless_now_ms() - start_ms, 700u);
  EXPECT_EQ(game.mode, Mode::GameOver);
}

// The face is drawn down by hand, as a running Last Stand would show it; the catch must bring it
// from 5 back to 7.
TEST(Caught, InLastStandTheButtonComesUp) {
  start_program();
  place_board(8, 8, {"G@..."});
  ui_group_draw_button(aid_group, 0, Press::Down);
  ASSERT_EQ(aid_button_face(0), 5);
  game.mode = Mode::LastStand;
  headless_call(0, [] {});
  headless_key(100, ' ');
  headless_call(10000, [] {});
  EXPECT_EQ(advance_grindles(), 1);
  EXPECT_EQ(game.mode, Mode::GameOver);
  EXPECT_EQ(aid_button_face(0), 7);
}

TEST(Caught, QuietPlaysNothingButStillWaits) {
  start_program();
  game.quiet = 1;
  place_board(8, 8, {"..@..", "...G."});
  int tune_notes_while_waiting = -1;
  headless_call(0, [] {});
  headless_call(200, [&] { tune_notes_while_waiting = sound_notes_left(); });
  headless_key(300, 13);
  headless_call(10000, [] {});
  const uint64_t start_ms = headless_now_ms();
  EXPECT_EQ(advance_grindles(), 1);
  EXPECT_EQ(tune_notes_while_waiting, 0);
  EXPECT_GE(headless_now_ms() - start_ms, 500u);
  EXPECT_EQ(game.mode, Mode::GameOver);
}

// No key is scripted, so the quit request alone has to end the wait, and the mode must still be
// GameOver.
TEST(Caught, AWindowCloseEndsTheWaitWithTheGameOver) {
  start_program();
  place_board(8, 8, {"..@..", "...G."});
  headless_call(0, [] {});
  headless_quit(100);
  EXPECT_EQ(advance_grindles(), 1);
  EXPECT_EQ(game.mode, Mode::GameOver);
}

// Points by mode, as signed 16-bit products, with the score redrawn even when nothing is added.
struct ScoreCase {
  Mode mode;
  // Grindles destroyed together; they come off grindles_left in all the modes listed, with or
  // without points.
  int k;
  int32_t before;
  int32_t after;
};

// Ten points a Grindle in Normal, 15 in Last Stand, 20 in a blast, none in the other modes listed.
// The last two rows overflow: 3277 * 10 = 32770 wraps to -32766, and 2185 * 15 = 32775 wraps to
// -32761, to which the 10 already scored is added.
const ScoreCase score_cases[] = {
    {Mode::Normal, 1, 100, 110},         {Mode::Normal, 2, 0, 20},
    {Mode::LastStand, 1, 0, 15},         {Mode::LastStand, 2, 5, 35},
    {Mode::SonicBlast, 3, 0, 60},        {Mode::SonicBlast, 8, 40, 200},
    {Mode::OneToOne, 2, 70, 70},         {Mode::Repeat, 1, 70, 70},
    {Mode::GameOver, 1, 70, 70},         {Mode::Normal, 3277, 0, -32766},
    {Mode::LastStand, 2185, 10, -32751},
};

TEST(ScoreKills, PointsByMode) {
  start_program();
  for (const ScoreCase& c : score_cases) {
    game.mode = c.mode;
    game.score = c.before;
    // More than the largest k, so the count stays above zero in every row.
    game.grindles_left = 9000;
    // Black over the score's digits; only a redraw brings yellow back.
    kit_set_fill(solid_fill, 0, Backing::opaque);
    kit_rect(560, 38, 622, 58, RectStyle::filled);
    kit_set_fill(solid_fill, 3, Backing::opaque);
    const int clicks = crash_clicks_during([&] { advance_score_kills(c.k); });
    EXPECT_EQ(game.score, c.after) << "mode " << static_cast<int>(c.mode) << " k " << c.k;
    EXPECT_EQ(game.grindles_left, 9000 - c.k);
    // One click a call, for one Grindle or thousands, and in modes that score nothing.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(game.mode, c.mode);
    int yellow = 0;
    for (int x = 560; x <= 622; ++x) {
      for (int y = 38; y <= 58; ++y) yellow += kit_pixel(x, y) == 14;
    }
    EXPECT_GT(yellow, 0) << "the score is redrawn, mode " << static_cast<int>(c.mode);
  }
}

// Quiet drops the click only: 2 * 10 points are still added and 3 - 2 Grindles remain.
TEST(ScoreKills, QuietStillCountsAndRedraws) {
  start_program();
  game.quiet = 1;
  game.mode = Mode::Normal;
  game.grindles_left = 3;
  const int clicks = crash_clicks_during([] { advance_score_kills(2); });
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(game.score, 20);
  EXPECT_EQ(game.grindles_left, 1);
}

}  // namespace
