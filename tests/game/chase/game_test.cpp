// Whole games: the program runs on the headless host from start-up to shut-down, driven by a
// script of keys and clicks, with the board arranged and inspected at points of the script.
#include <gtest/gtest.h>

#include <optional>

#include "chase_fixture.h"
#include "game/main_loop.h"
#include "game/program.h"
#include "halloffame/hof_file.h"
#include "hosts/headless/host_headless.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "rules/state.h"
#include "sound/speaker.h"
#include "ui/widgets.h"

namespace {

constexpr uint32_t after_start_up_ms = 5000;  // the screen revealed, the first board blinked
constexpr uint32_t turn_ms = 1000;            // between commands: each finds the reader waiting
constexpr uint32_t new_level_ms = 3000;       // a level set-up with its blinks, and a card

struct Snapshot {
  int level, sonic_count, grindles_left;
  Mode mode;
  bool quiet;
  int player_x, player_y;
  int32_t score;
};

Snapshot snapshot() {
  return {game.level, game.sonic_count, game.grindles_left, game.mode,
          game.quiet, game.player_x,    game.player_y,      game.score};
}

void prepare() {
  use_fresh_hof_dir();
  headless_reset();
}

int count_grindles() {
  int n = 0;
  for (Cell cell : board.cells) n = n + (cell == Cell::Grindle);
  return n;
}

// Level 1 cleared by a crash, without a Teleport: 100 points and two Screwdrivers more. Level 2
// cleared by the first Teleport's blast: 200 points and one Screwdriver more.
TEST(WholeGame, LevelsClearedWithAndWithoutATeleport) {
  prepare();
  std::optional<Snapshot> first, second, third;
  headless_call(after_start_up_ms, [&] {
    first = snapshot();
    place_board(8, 8, {".G.G.", ".....", "..@.."});
  });
  headless_key(turn_ms, ' ');
  headless_call(new_level_ms, [&] {
    second = snapshot();
    EXPECT_EQ(count_grindles(), 10);
    place_board(8, 8, {".G...", "..@..", "...G."});
  });
  headless_key(turn_ms, 'T');
  headless_call(new_level_ms, [&] { third = snapshot(); });
  EXPECT_EQ(program_main(), 0);

  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->level, 1);
  EXPECT_EQ(first->score, 0);
  EXPECT_EQ(first->sonic_count, 1);
  EXPECT_EQ(first->grindles_left, 5);

  EXPECT_EQ(second->level, 2);
  EXPECT_EQ(second->score, 20 + 100);
  EXPECT_EQ(second->sonic_count, 3);
  EXPECT_EQ(second->grindles_left, 10);
  EXPECT_EQ(second->mode, Mode::Normal);

  EXPECT_EQ(third->level, 3);
  EXPECT_EQ(third->score, 120 + 40 + 200);
  EXPECT_EQ(third->sonic_count, 4);
  EXPECT_EQ(third->grindles_left, 15);
  EXPECT_EQ(game.mode, Mode::Quit) << "the script ran out: the program left as with Esc";
}

// Caught with Quiet on: nothing plays, the game still waits for a key, and the next game starts
// at level 1 with the Quiet button still down.
TEST(WholeGame, CaughtWithQuietOn) {
  prepare();
  std::optional<Snapshot> waiting, next_game;
  int tune_while_waiting = -1;
  uint8_t quiet_face = 0;
  int32_t games_before = -1;
  headless_call(after_start_up_ms, [&] {
    place_board(8, 8, {"..@G."});
    board_cell_at(0, 24) = Cell::Grindle;
    ++game.grindles_left;
    games_before = hof.games_played;
    note_draws();
  });
  headless_key(turn_ms, 'q');
  headless_key(turn_ms, ' ');
  headless_call(turn_ms, [&] {
    waiting = snapshot();
    tune_while_waiting = sound_notes_left();
  });
  headless_key(turn_ms, ' ');
  headless_call(new_level_ms, [&] {
    next_game = snapshot();
    quiet_face = command_button_face(5);
  });
  EXPECT_EQ(program_main(), 0);

  ASSERT_TRUE(waiting && next_game);
  EXPECT_EQ(waiting->mode, Mode::GameOver);
  EXPECT_EQ(waiting->level, 1);
  EXPECT_EQ(tune_while_waiting, 0) << "nothing plays while quiet";
  ASSERT_FALSE(drawn_squares().empty());
  EXPECT_EQ(drawn_text().substr(0, 8), "10,8 Z  ") << "the caught player is drawn first";
  EXPECT_EQ(next_game->level, 1);
  EXPECT_EQ(next_game->score, 0);
  EXPECT_EQ(next_game->sonic_count, 1);
  EXPECT_EQ(next_game->grindles_left, 5);
  EXPECT_EQ(next_game->mode, Mode::Normal);
  EXPECT_EQ(next_game->quiet, 1);
  EXPECT_EQ(quiet_face, 5);
  EXPECT_EQ(hof.games_played, games_before) << "a game without points is not recorded";
}

// Caught with sound: the tune plays while the game waits and the answer cuts it short; the
// points go into the hall of fame and the Best card shows them before the next game.
TEST(WholeGame, CaughtWithPointsPlaysTheTuneAndRecordsTheGame) {
  prepare();
  std::optional<Snapshot> next_game;
  int tune_while_waiting = -1;
  uint8_t best_face = 0;
  int32_t games_before = -1;
  headless_call(after_start_up_ms, [&] {
    place_board(8, 8, {"..@..", "...G."});
    board_cell_at(0, 24) = Cell::Grindle;
    ++game.grindles_left;
    game.score = 50;
    games_before = hof.games_played;
  });
  headless_key(turn_ms, ' ');
  headless_call(turn_ms, [&] { tune_while_waiting = sound_notes_left(); });
  headless_key(turn_ms, ' ');  // the answer
  headless_call(turn_ms, [&] { best_face = command_button_face(2); });
  headless_key(turn_ms, 13);   // the name as it stands
  headless_key(turn_ms, 'x');  // closes the card
  headless_call(new_level_ms, [&] { next_game = snapshot(); });
  EXPECT_EQ(program_main(), 0);

  EXPECT_GT(tune_while_waiting, 0);
  EXPECT_EQ(best_face, 5) << "the Best card is open";
  EXPECT_EQ(hof.games_played, games_before + 1);
  EXPECT_EQ(hof.entries[0].score, 50);
  EXPECT_EQ(hof.entries[0].level, 1);
  ASSERT_TRUE(next_game);
  EXPECT_EQ(next_game->level, 1);
  EXPECT_EQ(next_game->score, 0);
  EXPECT_EQ(next_game->quiet, 0);
}

// Shift+8 repeats the step until the top edge refuses it; N typed with Shift still starts a new
// game, and the old one, with points, is recorded.
TEST(WholeGame, NewGameInRepeatMode) {
  prepare();
  std::optional<Snapshot> at_edge, next_game;
  int32_t games_before = -1;
  headless_call(after_start_up_ms, [&] {
    place_board(8, 0, {".....", ".....", ".....", "..@.."});
    board_cell_at(25, 24) = Cell::Grindle;
    game.grindles_left = 1;
    game.score = 30;
    games_before = hof.games_played;
  });
  headless_key(turn_ms, '8', 2);
  headless_call(turn_ms, [&] { at_edge = snapshot(); });
  headless_key(turn_ms, 'N', 2);
  headless_key(turn_ms, 13);   // the name
  headless_key(turn_ms, 'x');  // the card
  headless_call(new_level_ms, [&] { next_game = snapshot(); });
  EXPECT_EQ(program_main(), 0);

  ASSERT_TRUE(at_edge && next_game);
  EXPECT_EQ(at_edge->player_x, 10);
  EXPECT_EQ(at_edge->player_y, 0);
  EXPECT_EQ(at_edge->mode, Mode::Repeat);
  EXPECT_EQ(at_edge->grindles_left, 1);
  EXPECT_EQ(hof.games_played, games_before + 1);
  EXPECT_EQ(next_game->level, 1);
  EXPECT_EQ(next_game->score, 0);
  EXPECT_EQ(next_game->mode, Mode::Normal);
}

TEST(WholeGame, EscInRepeatModeLeavesWithoutRecording) {
  prepare();
  std::optional<Snapshot> at_edge;
  int32_t games_before = -1;
  bool called_after_esc = false;
  headless_call(after_start_up_ms, [&] {
    place_board(8, 0, {".....", "..@.."});
    board_cell_at(25, 24) = Cell::Grindle;
    game.grindles_left = 1;
    game.score = 30;
    games_before = hof.games_played;
  });
  headless_key(turn_ms, 0x4800, 1);
  headless_call(turn_ms, [&] { at_edge = snapshot(); });
  headless_key(turn_ms, 27, 1);
  headless_call(turn_ms, [&] { called_after_esc = true; });
  EXPECT_EQ(program_main(), 0);

  ASSERT_TRUE(at_edge);
  EXPECT_EQ(at_edge->player_y, 0);
  EXPECT_EQ(at_edge->mode, Mode::Repeat);
  EXPECT_EQ(game.mode, Mode::Quit);
  EXPECT_EQ(game.score, 30);
  EXPECT_EQ(hof.games_played, games_before);
  EXPECT_FALSE(called_after_esc) << "Esc leaves the program at once";
}

// Keys typed while Last Stand plays itself out stay in the buffer and are read when input
// resumes, here at the start of the next level.
TEST(WholeGame, KeysTypedDuringLastStandWait) {
  prepare();
  std::optional<Snapshot> next_level, after_key;
  int key_waiting = 0;
  uint8_t last_stand_face = 0;
  headless_call(after_start_up_ms, [&] {
    // Two crashes in the first turn: the second click waits for the first, and the key
    // typed meanwhile arrives in the middle of the Last Stand. Keyboard only, so that the
    // reader takes the L the moment it arrives.
    mouse_present = 0;
    place_board(7, 7,
                {".......", "..G.G..", ".......", "...@...", ".......", ".......", "..G.G.."});
  });
  headless_key(turn_ms, 'L');
  headless_key(1, '6');
  headless_call(300, [&] {
    next_level = snapshot();
    key_waiting = kbd_key_waiting();
    last_stand_face = aid_button_face(0);
    place_board(8, 8, {".....", ".....", "..@.."});
    board_cell_at(25, 24) = Cell::Grindle;
    game.grindles_left = 1;
  });
  headless_call(turn_ms, [&] { after_key = snapshot(); });
  EXPECT_EQ(program_main(), 0);

  ASSERT_TRUE(next_level && after_key);
  EXPECT_EQ(next_level->level, 2);
  EXPECT_EQ(next_level->score, 4 * 15 + 100) << "Last Stand scores 15 a Grindle";
  EXPECT_EQ(next_level->mode, Mode::Normal);
  EXPECT_EQ(key_waiting, 1);
  EXPECT_EQ(last_stand_face, 7) << "the level's end draws Last Stand up";
  EXPECT_EQ(after_key->player_x, 11);
  EXPECT_EQ(after_key->player_y, 10);
}

// One-to-one: the player stays while the Grindles come, crashes score nothing, and the run ends
// with the first Grindle next to the player; then a command is asked for.
TEST(WholeGame, OneToOneRunsUntilAGrindleIsNext) {
  prepare();
  std::optional<Snapshot> after_run;
  std::vector<std::string> board_after;
  uint8_t button_face = 0;
  headless_call(after_start_up_ms, [&] {
    place_board(3, 4,
                {".......G", "........", "........", "........", "........", "G.......", ".......@",
                 "G......."});
  });
  headless_key(turn_ms, 'O');
  headless_call(turn_ms, [&] {
    after_run = snapshot();
    board_after = board_window(3, 4, 8, 8);
    button_face = aid_button_face(1);
  });
  EXPECT_EQ(program_main(), 0);

  ASSERT_TRUE(after_run);
  EXPECT_EQ(after_run->mode, Mode::Normal);
  EXPECT_EQ(after_run->score, 0);
  EXPECT_EQ(after_run->grindles_left, 1);
  EXPECT_EQ(after_run->player_x, 10);
  EXPECT_EQ(after_run->player_y, 10);
  EXPECT_EQ(board_after,
            (std::vector<std::string>{"........", "........", "........", "........", "........",
                                      ".......G", ".#.....@", "........"}));
  EXPECT_EQ(button_face, 7);
}

// Holding the button on a square walks the player there one step a turn, the Grindles moving
// in between; on arrival it stays put until a fresh press.
TEST(WholeGame, AHeldClickWalksThePlayer) {
  prepare();
  std::optional<Snapshot> arrived, later;
  std::optional<std::pair<int, int>> grindle;
  headless_call(after_start_up_ms, [&] {
    place_board(5, 5, {"@"});
    board_cell_at(25, 24) = Cell::Grindle;
    game.grindles_left = 1;
  });
  headless_mouse_move(turn_ms, 14 + 18 * 9 + 9, 14 + 18 * 5 + 9);
  headless_mouse_button(0, true);
  headless_call(turn_ms, [&] {
    arrived = snapshot();
    for (int x = 0; x < board_columns; ++x) {
      for (int y = 0; y < board_rows; ++y) {
        if (board_cell_at(x, y) == Cell::Grindle) grindle = {x, y};
      }
    }
  });
  headless_mouse_button(turn_ms, false);
  headless_key(turn_ms, '2');
  headless_call(turn_ms, [&] { later = snapshot(); });
  EXPECT_EQ(program_main(), 0);

  ASSERT_TRUE(arrived && later && grindle);
  EXPECT_EQ(arrived->player_x, 9);
  EXPECT_EQ(arrived->player_y, 5);
  EXPECT_EQ(*grindle, (std::pair<int, int>{21, 20})) << "four turns of the Grindle";
  EXPECT_EQ(later->player_x, 9);
  EXPECT_EQ(later->player_y, 6);
}

}  // namespace
