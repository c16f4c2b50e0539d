// The player's actions as the screen shows them: the Sonic Screwdriver's blast and its button,
// the Teleport's flashes and landing, One-to-one refused. (The rules alone: tests/rules.)
#include "rules/actions.h"

#include <gtest/gtest.h>

#include "chase_fixture.h"
#include "hosts/headless/host_headless.h"
#include "rules/advance.h"
#include "rules/state.h"
#include "ui/widgets.h"

namespace {

// Three of the four Grindles touch the player at 10,10, so the blast scores 3 * 20; the one at
// 12,11 is two columns away and stays, as does the heap at 10,9.
TEST(Sonic, DestroysTheGrindlesAroundForTwentyEach) {
  start_program();
  place_board(9, 9, {"G#G.", ".@G.", "...G"});
  game.sonic_count = 2;
  game.score = 5;
  game.mode = Mode::Normal;
  note_draws();
  const uint64_t start_ms = headless_now_ms();
  EXPECT_EQ(action_sonic(), 1);
  EXPECT_GE(headless_now_ms() - start_ms, 50u);
  EXPECT_EQ(board_window(9, 9, 4, 3), (std::vector<std::string>{".#..", ".@..", "...G"}));
  EXPECT_EQ(game.score, 5 + 60);
  EXPECT_EQ(game.grindles_left, 1);
  EXPECT_EQ(game.sonic_count, 1);
  EXPECT_EQ(game.mode, Mode::Normal) << "the blast's own mode is put back";
  // All eight neighbours flash row by row, then all are redrawn from the board, so the heap comes
  // back as H and the emptied squares as E.
  EXPECT_EQ(drawn_text(),
            "9,9 Z  10,9 Z  11,9 Z  9,10 Z  11,10 Z  9,11 Z  10,11 Z  11,11 Z  "
            "9,9 E  10,9 H  11,9 E  9,10 E  11,10 E  9,11 E  10,11 E  11,11 E");
  EXPECT_EQ(aid_button_face(2), 7) << "a Screwdriver is left: drawn up";
  EXPECT_EQ(aid_group.latched & 4, 0);
}

// The only Grindle, at 2,3, is out of reach, so neither the score nor the Grindle count moves
// though the Screwdriver is spent.
TEST(Sonic, NoGrindleAroundStillCostsAScrewdriverAndFlashes) {
  start_program();
  place_board(0, 0, {"@.", ".#", "..", "..G"});
  game.sonic_count = 1;
  note_draws();
  const uint64_t start_ms = headless_now_ms();
  const int clicks = crash_clicks_during([] { EXPECT_EQ(action_sonic(), 1); });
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

// A Grindle stands next to the player, so an untouched board, an unmoved clock and no drawn square
// show that the action stopped at the empty count.
TEST(Sonic, NoneLeftDoesNothing) {
  start_program();
  place_board(9, 9, {"G..", ".@.", "..."});
  game.sonic_count = 0;
  note_draws();
  const uint64_t start_ms = headless_now_ms();
  EXPECT_EQ(action_sonic(), 0);
  EXPECT_EQ(headless_now_ms(), start_ms);
  EXPECT_EQ(game.sonic_count, 0);
  EXPECT_EQ(board_window(9, 9, 3, 3), (std::vector<std::string>{"G..", ".@.", "..."}));
  EXPECT_TRUE(drawn_squares().empty());
}

TEST(Teleport, TheFirstOfALevelBlastsAroundBothSquares) {
  start_program();
  game.seed = 4242;
  // A second generator with the same seed foretells the landing square; x must be drawn before y,
  // as the action does.
  Lcg lcg{game.seed};
  const int tx = static_cast<int>(lcg.below(26));
  const int ty = static_cast<int>(lcg.below(25));
  // The player far from the landing square, Grindles around both and one further away.
  const int px = tx < 13 ? 20 : 4;
  // Keeps at least 8 rows and 8 columns between the two squares: tx 12 gives px 20, tx 13 gives px
  // 4.
  const int py = ty < 12 ? 20 : 4;
  place_board(0, 0, {});
  game.player_x = game.prev_x = px;
  game.player_y = game.prev_y = py;
  board_cell_at(px - 1, py) = Cell::Grindle;
  board_cell_at(px + 1, py + 1) = Cell::Grindle;
  // One Grindle above the landing square, or below it when that is in the top row.
  board_cell_at(tx, ty == 0 ? 1 : ty - 1) = Cell::Grindle;
  // Three columns off, this one is outside both blasts and must survive.
  board_cell_at(px + 3, py) = Cell::Grindle;
  game.grindles_left = 4;
  game.first_teleport = 1;
  game.mode = Mode::Normal;
  // Drawn down first, so that the raised face checked below is the action's doing.
  ui_group_draw_button(aid_group, 3, Press::Down);
  note_draws();

  EXPECT_EQ(action_teleport(), 1);
  EXPECT_EQ(game.player_x, tx);
  EXPECT_EQ(game.player_y, ty);
  EXPECT_EQ(game.prev_x, tx);
  EXPECT_EQ(game.prev_y, ty);
  EXPECT_EQ(game.first_teleport, 0);
  // Two Grindles around the old square and one around the new, at 20 each.
  EXPECT_EQ(game.score, 60);
  EXPECT_EQ(game.grindles_left, 1);
  EXPECT_EQ(board_cell_at(px + 3, py), Cell::Grindle);
  EXPECT_EQ(board_cell_at(px, py), Cell::Empty);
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
  // The number depends on the landing square: 16 draws inside the board, 10 at an edge, 6 in a
  // corner.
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
  board_cell_at(gx, ty) = Cell::Grindle;
  game.grindles_left = 1;
  game.first_teleport = 0;
  note_draws();
  EXPECT_EQ(action_teleport(), 1);
  EXPECT_EQ(game.player_x, tx);
  EXPECT_EQ(game.player_y, ty);
  EXPECT_EQ(board_cell_at(gx, ty), Cell::Grindle);
  // Two squares only: without the first Teleport's blast nothing flashes.
  EXPECT_EQ(drawn_text(), std::to_string(px) + "," + std::to_string(py) + " E  " +
                              std::to_string(tx) + "," + std::to_string(ty) + " P");
  // The answer to the wait that follows the catch: a key 100 ms after it begins, then a late call
  // so that the script does not run out.
  headless_call(0, [] {});
  headless_key(100, ' ');
  headless_call(10000, [] {});
  EXPECT_EQ(advance_grindles(), 1);
  EXPECT_EQ(game.mode, Mode::GameOver);
}

// The Grindle at 11,11 touches the player diagonally, which is enough to refuse the run: the
// action returns 0, the mode stays and the button comes up.
TEST(AutomaticModes, OneToOneWithAGrindleAlreadyNextToThePlayer) {
  start_program();
  place_board(9, 9, {"...", ".@.", "..G"});
  game.mode = Mode::Normal;
  ui_group_draw_button(aid_group, 1, Press::Down);
  EXPECT_EQ(action_one_to_one(), 0);
  EXPECT_EQ(game.mode, Mode::Normal);
  EXPECT_EQ(aid_button_face(1), 7);
}

}  // namespace
