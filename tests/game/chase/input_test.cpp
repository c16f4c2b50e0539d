// Reading the player's command: the key table, Shift and the repeat, the mouse on the board and
// on the three groups of buttons. Each case runs in a program of its own.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>

#include "chase_fixture.h"
#include "game/play_input.h"
#include "hosts/headless/host_headless.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "kit/poll.h"
#include "rules/state.h"
#include "ui/palette_anim.h"
#include "ui/widgets.h"

namespace {

constexpr int shift = 2;  // left Shift
constexpr uint32_t later_ms = 1000;

// The far Grindle keeps the level going; nothing is near the player at (10, 10).
void board_with_player_in_the_middle() {
  place_board(8, 8, {".....", ".....", "..@..", ".....", ".....", "....."});
  board_cell_at(20, 20) = Cell::Grindle;
  game.grindles_left = 1;
  game.mode = Mode::Normal;
}

// Keeps the script from running out, which would ask the program to quit.
void end_script() {
  headless_call(100000, [] {});
}

// Delivers what the script has due into the keyboard buffer before the reader looks.
void deliver_script_now() {
  for (int i = 0; i < 4; ++i) kit_poll(false);
}

// Cases carry a name, which is what the test's name shows.
#define NAMED_CASE(Type)                                                               \
  std::ostream& operator<<(std::ostream& out, const Type& c) { return out << c.name; } \
  static_assert(true)

std::string case_name(const char* name) {
  std::string out;
  for (const char* p = name; *p; ++p) {
    if (isalnum(static_cast<unsigned char>(*p))) out += *p;
  }
  return out;
}

template <typename T>
std::string param_name(const ::testing::TestParamInfo<T>& param_info) {
  return case_name(param_info.param.name);
}

// --- keys ----------------------------------------------------------------------------------

struct StepKeyCase {
  const char* name;
  uint16_t code;
  int shift_flags;
  int dx, dy;
};
NAMED_CASE(StepKeyCase);

// Every step key in both forms, the two stays, with and without a Shift key.
const StepKeyCase step_keys[] = {
    {"digit 1", '1', 0, -1, 1},      {"End", 0x4F00, 0, -1, 1},
    {"digit 2", '2', 0, 0, 1},       {"Down", 0x5000, 0, 0, 1},
    {"digit 3", '3', 0, 1, 1},       {"PgDn", 0x5100, 0, 1, 1},
    {"digit 4", '4', 0, -1, 0},      {"Left", 0x4B00, 0, -1, 0},
    {"digit 6", '6', 0, 1, 0},       {"Right", 0x4D00, 0, 1, 0},
    {"digit 7", '7', 0, -1, -1},     {"Home", 0x4700, 0, -1, -1},
    {"digit 8", '8', 0, 0, -1},      {"Up", 0x4800, 0, 0, -1},
    {"digit 9", '9', 0, 1, -1},      {"PgUp", 0x4900, 0, 1, -1},
    {"Space", ' ', 0, 0, 0},         {"digit 5", '5', 0, 0, 0},
    {"left Shift 8", '8', 2, 0, -1}, {"right Shift Up", 0x4800, 1, 0, -1},
    {"both Shifts 3", '3', 3, 1, 1}, {"Shift PgDn", 0x5100, 2, 1, 1},
    {"Shift Space", ' ', 1, 0, 0},
};

class StepKey : public ::testing::TestWithParam<StepKeyCase> {};

TEST_P(StepKey, TakesTheTurn) {
  const StepKeyCase& c = GetParam();
  start_program();
  board_with_player_in_the_middle();
  headless_key(10, c.code, c.shift_flags);
  end_script();
  note_draws();
  EXPECT_EQ(play_input_read_command(), 0);
  const int x = 10 + c.dx;
  const int y = 10 + c.dy;
  EXPECT_EQ(game.player_x, x);
  EXPECT_EQ(game.player_y, y);
  EXPECT_EQ(game.prev_x, x);
  EXPECT_EQ(game.prev_y, y);
  EXPECT_EQ(game.last_key, static_cast<int>(c.code));
  EXPECT_EQ(game.mode, c.shift_flags ? Mode::Repeat : Mode::Normal);
  if (c.dx == 0 && c.dy == 0) {
    EXPECT_EQ(drawn_text(), "");
  } else {
    EXPECT_EQ(drawn_text(), "10,10 E  " + std::to_string(x) + "," + std::to_string(y) + " P");
  }
}

INSTANTIATE_TEST_SUITE_P(KeyInput, StepKey, ::testing::ValuesIn(step_keys),
                         param_name<StepKeyCase>);

// A key that takes no turn leaves the reader waiting for the next one.
struct NoTurnKeyCase {
  const char* name;
  uint16_t code;
  int quiet_after;
};
NAMED_CASE(NoTurnKeyCase);

const NoTurnKeyCase no_turn_keys[] = {
    {"x", 'x', 0}, {"Q", 'Q', 1}, {"q", 'q', 1}, {"F1", 0x3B00, 0}, {"Enter", 13, 0},
};

class NoTurnKey : public ::testing::TestWithParam<NoTurnKeyCase> {};

TEST_P(NoTurnKey, TheReaderWaitsOn) {
  const NoTurnKeyCase& c = GetParam();
  start_program();
  board_with_player_in_the_middle();
  headless_key(10, c.code);
  headless_key(later_ms, '6');
  end_script();
  const uint64_t start_ms = headless_now_ms();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_GE(headless_now_ms() - start_ms, later_ms);
  EXPECT_EQ(game.player_x, 11);
  EXPECT_EQ(game.quiet, c.quiet_after);
  EXPECT_EQ(command_button_face(5), c.quiet_after ? 5 : 7);
  EXPECT_EQ((command_group.latched >> 5) & 1, c.quiet_after);
}

INSTANTIATE_TEST_SUITE_P(KeyInput, NoTurnKey, ::testing::ValuesIn(no_turn_keys),
                         param_name<NoTurnKeyCase>);

TEST(KeyInput, QuietTwiceIsSoundOnWithTheButtonUp) {
  start_program();
  board_with_player_in_the_middle();
  headless_key(10, 'q');
  headless_key(later_ms, 'Q');
  headless_key(later_ms, ' ');
  end_script();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.quiet, 0);
  EXPECT_EQ(command_button_face(5), 7);
  EXPECT_EQ(command_group.latched & 0x20, 0);
}

struct CardKeyCase {
  const char* name;
  uint16_t code;
  int button;
};
NAMED_CASE(CardKeyCase);

const CardKeyCase card_keys[] = {
    {"A", 'A', 0}, {"a", 'a', 0}, {"B", 'B', 2}, {"b", 'b', 2}, {"C", 'C', 4}, {"c", 'c', 4},
};

class CardKey : public ::testing::TestWithParam<CardKeyCase> {};

TEST_P(CardKey, OpensTheCardWithoutATurn) {
  const CardKeyCase& c = GetParam();
  start_program();
  board_with_player_in_the_middle();
  uint8_t face_while_open = 0;
  headless_key(10, c.code);
  headless_call(500, [&] { face_while_open = command_button_face(c.button); });
  headless_key(500, '8');  // closes the card; it does not reach the reader
  headless_key(later_ms, '4');
  end_script();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(face_while_open, 5);
  EXPECT_EQ(command_button_face(c.button), 7);
  EXPECT_EQ(game.player_x, 9);
  EXPECT_EQ(game.player_y, 10) << "the key that closed the card was not a command";
  EXPECT_EQ(game.mode, Mode::Normal);
}

INSTANTIATE_TEST_SUITE_P(KeyInput, CardKey, ::testing::ValuesIn(card_keys),
                         param_name<CardKeyCase>);

struct AidKeyCase {
  const char* name;
  uint16_t code;
  Mode mode_after;
  int button;
  uint8_t face_after;
  int sonic_after;
};
NAMED_CASE(AidKeyCase);

const AidKeyCase aid_keys[] = {
    {"L", 'L', Mode::LastStand, 0, 5, 1}, {"l", 'l', Mode::LastStand, 0, 5, 1},
    {"O", 'O', Mode::OneToOne, 1, 5, 1},  {"o", 'o', Mode::OneToOne, 1, 5, 1},
    {"S", 'S', Mode::Normal, 2, 5, 0},    {"s", 's', Mode::Normal, 2, 5, 0},
    {"T", 'T', Mode::Normal, 3, 7, 1},    {"t", 't', Mode::Normal, 3, 7, 1},
};

class AidKey : public ::testing::TestWithParam<AidKeyCase> {};

// The button goes down at the key; Last Stand and One-to-one stay down while their mode lasts,
// the Sonicdriver latches with the last Screwdriver used, the Teleport comes up again.
TEST_P(AidKey, DrawsItsButtonAndActs) {
  const AidKeyCase& c = GetParam();
  start_program();
  board_with_player_in_the_middle();
  game.sonic_count = 1;
  game.first_teleport = 1;
  headless_key(10, c.code);
  end_script();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.mode, c.mode_after);
  EXPECT_EQ(aid_button_face(c.button), c.face_after);
  EXPECT_EQ(game.sonic_count, c.sonic_after);
  if (c.button == 3) {
    EXPECT_FALSE(game.player_x == 10 && game.player_y == 10);
    EXPECT_EQ(game.first_teleport, 0);
  }
  EXPECT_EQ(game.prev_x, game.player_x);
  EXPECT_EQ(game.prev_y, game.player_y);
}

INSTANTIATE_TEST_SUITE_P(KeyInput, AidKey, ::testing::ValuesIn(aid_keys), param_name<AidKeyCase>);

struct LeavingKeyCase {
  const char* name;
  uint16_t code;
  int shift_flags;
  Mode mode_after;
  uint8_t exit_face;
};
NAMED_CASE(LeavingKeyCase);

const LeavingKeyCase leaving_keys[] = {
    {"Esc", 27, 0, Mode::Quit, 5},          {"E", 'E', 0, Mode::Quit, 5},
    {"e", 'e', 0, Mode::Quit, 5},           {"Shift Esc", 27, 2, Mode::Quit, 5},
    {"N", 'N', 0, Mode::GameOver, 7},       {"n", 'n', 0, Mode::GameOver, 7},
    {"Shift N", 'N', 1, Mode::GameOver, 7},
};

class LeavingKey : public ::testing::TestWithParam<LeavingKeyCase> {};

// Esc and N return at once: no emptying of the buffer, no redraw; only Esc draws Exit down.
TEST_P(LeavingKey, ReturnsAtOnce) {
  const LeavingKeyCase& c = GetParam();
  start_program();
  board_with_player_in_the_middle();
  headless_key(0, c.code, c.shift_flags);
  headless_key(0, '6');
  end_script();
  deliver_script_now();
  EXPECT_EQ(play_input_read_command(), 1);
  EXPECT_EQ(game.mode, c.mode_after);
  EXPECT_EQ(command_button_face(1), c.exit_face);
  EXPECT_EQ(kbd_key_waiting(), 1) << "the key typed after it stays";
  EXPECT_EQ(game.player_x, 10);
}

INSTANTIATE_TEST_SUITE_P(KeyInput, LeavingKey, ::testing::ValuesIn(leaving_keys),
                         param_name<LeavingKeyCase>);

TEST(KeyInput, OtherKeysEmptyTheBuffer) {
  start_program();
  board_with_player_in_the_middle();
  headless_key(0, '6');
  headless_key(0, '6');
  headless_key(0, '6');
  end_script();
  deliver_script_now();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.player_x, 11);
  EXPECT_EQ(kbd_key_waiting(), 0);
}

TEST(KeyInput, ARefusedStepTakesNoTurnAndStillEmptiesTheBuffer) {
  start_program();
  place_board(0, 0, {"@"});
  board_cell_at(20, 20) = Cell::Grindle;
  game.grindles_left = 1;
  game.mode = Mode::Normal;
  headless_key(0, '7');
  headless_key(0, '6');
  headless_key(later_ms, '3');
  end_script();
  deliver_script_now();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.player_x, 1);
  EXPECT_EQ(game.player_y, 1);
}

// --- the repeat ----------------------------------------------------------------------------

// Shift+8: the step is repeated at the start of the next turn without a key, and undone when it
// would end next to a Grindle; the player is then asked for a command.
TEST(Repeat, AStepEndingNextToAGrindleIsUndone) {
  start_program();
  place_board(8, 7, {"..G..", ".....", ".....", "..@.."});
  game.mode = Mode::Normal;
  headless_key(10, '8', shift);
  headless_key(later_ms, ' ');
  end_script();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.mode, Mode::Repeat);
  EXPECT_EQ(game.player_y, 9);

  note_draws();
  const uint64_t start_ms = headless_now_ms();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_GE(headless_now_ms() - start_ms, later_ms / 2) << "it waited for the Space";
  EXPECT_EQ(game.mode, Mode::Normal);
  EXPECT_EQ(game.player_x, 10);
  EXPECT_EQ(game.player_y, 9);
  EXPECT_EQ(drawn_text(), "") << "the undone step is never drawn";
}

TEST(Repeat, ARefusedStepAtTheEdgeKeepsTheModeButReplaysNothing) {
  start_program();
  place_board(8, 0, {"..@.."});
  board_cell_at(20, 20) = Cell::Grindle;
  game.grindles_left = 1;
  game.mode = Mode::Repeat;
  game.last_key = 0x4800;
  std::optional<Mode> mode_while_waiting;
  headless_call(500, [&] { mode_while_waiting = game.mode; });
  headless_key(500, '2');
  end_script();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(mode_while_waiting, Mode::Repeat);
  EXPECT_EQ(game.mode, Mode::Normal);
  EXPECT_EQ(game.player_y, 1);
}

TEST(Repeat, AHeapInTheWayStopsIt) {
  start_program();
  place_board(8, 8, {"..#..", "..@.."});
  board_cell_at(20, 20) = Cell::Grindle;
  game.grindles_left = 1;
  game.mode = Mode::Repeat;
  game.last_key = '8';
  headless_key(500, ' ');
  end_script();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.mode, Mode::Normal);
  EXPECT_EQ(board_window(8, 8, 5, 2), (std::vector<std::string>{"..#..", "..@.."}));
}

TEST(Repeat, AKeyTypedMeanwhileReplacesTheRepeatedOne) {
  start_program();
  board_with_player_in_the_middle();
  game.mode = Mode::Repeat;
  game.last_key = '8';
  headless_key(0, '2');
  end_script();
  deliver_script_now();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.mode, Mode::Normal);
  EXPECT_EQ(game.player_y, 11);
}

// A Teleport typed with Shift that lands next to a Grindle leaves the player there, ends the
// repeat and asks for another command before the Grindles move.
TEST(Repeat, AShiftTeleportNextToAGrindleTakesNoTurn) {
  start_program();
  ui_drift_stop();  // no tick may draw a number between the arrangement and the search
  place_board(0, 0, {});
  game.player_x = game.prev_x = 12;
  game.player_y = game.prev_y = 12;
  game.mode = Mode::Normal;
  game.first_teleport = 0;
  int tx = 0, ty = 0;
  headless_call(10, [&] {
    // Where the Teleport lands: the game's own generator, run ahead and then set back.
    game.seed = 31337;
    tx = static_cast<int>(random_below(26));
    ty = static_cast<int>(random_below(25));
    game.seed = 31337;
    board_cell_at(tx == 0 ? 1 : tx - 1, ty) = Cell::Grindle;
    game.grindles_left = 1;
  });
  headless_key(0, 'T', shift);
  headless_key(later_ms, ' ');
  end_script();
  const uint64_t start_ms = headless_now_ms();
  EXPECT_EQ(play_input_read_command(), 0);
  ASSERT_FALSE(tx == 12 && ty == 12);
  EXPECT_EQ(game.player_x, tx);
  EXPECT_EQ(game.player_y, ty);
  EXPECT_EQ(game.prev_x, tx);
  EXPECT_EQ(game.mode, Mode::Normal);
  EXPECT_GE(headless_now_ms() - start_ms, later_ms) << "the Space ended the turn";
}

// --- the automatic modes and quitting ------------------------------------------------------

TEST(AutomaticModes, LastStandReadsNothing) {
  start_program();
  board_with_player_in_the_middle();
  game.mode = Mode::LastStand;
  headless_key(0, '6');
  end_script();
  deliver_script_now();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(kbd_key_waiting(), 1);
  EXPECT_EQ(game.player_x, 10);
}

TEST(AutomaticModes, OneToOneEndsWhenAGrindleIsNear) {
  start_program();
  board_with_player_in_the_middle();
  game.mode = Mode::OneToOne;
  ui_group_draw_button(aid_group, 1, Press::Down);
  EXPECT_EQ(play_input_read_command(), 0) << "no Grindle near: the player stays";
  EXPECT_EQ(game.mode, Mode::OneToOne);

  board_cell_at(11, 11) = Cell::Grindle;
  game.grindles_left = 2;
  headless_key(100, '4');
  end_script();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.mode, Mode::Normal);
  EXPECT_EQ(aid_button_face(1), 7);
  EXPECT_EQ(game.player_x, 9) << "a command was read in the same call";
}

TEST(Quit, AWindowCloseEndsTheWaitAsEsc) {
  start_program();
  board_with_player_in_the_middle();
  headless_quit(300);
  EXPECT_EQ(play_input_read_command(), 1);
  EXPECT_EQ(game.mode, Mode::Quit);
}

// --- the mouse -----------------------------------------------------------------------------

int square_centre_x(int x) { return 14 + 18 * x + 9; }
int square_centre_y(int y) { return 14 + 18 * y + 9; }

struct ClickCase {
  const char* name;
  int x, y;  // the pixel clicked
  int result;
  Mode mode_after;
  int dx, dy;       // the player's step; 99 for somewhere else (a Teleport)
  int sonic_after;  // from 1
  int quiet_after;
  bool waits;  // no turn: the key that follows takes it
};
NAMED_CASE(ClickCase);

constexpr int elsewhere = 99;

const ClickCase clicks[] = {
    {"pad top left", 526, 367, 0, Mode::Normal, -1, -1, 1, 0, false},
    {"pad top middle", 566, 367, 0, Mode::Normal, 0, -1, 1, 0, false},
    {"pad top right", 606, 367, 0, Mode::Normal, 1, -1, 1, 0, false},
    {"pad middle left", 526, 407, 0, Mode::Normal, -1, 0, 1, 0, false},
    {"pad centre", 566, 407, 0, Mode::Normal, 0, 0, 1, 0, false},
    {"pad middle right", 606, 407, 0, Mode::Normal, 1, 0, 1, 0, false},
    {"pad bottom left", 526, 447, 0, Mode::Normal, -1, 1, 1, 0, false},
    {"pad bottom middle", 566, 447, 0, Mode::Normal, 0, 1, 1, 0, false},
    {"pad bottom right", 606, 447, 0, Mode::Normal, 1, 1, 1, 0, false},
    {"pad last pixel of the bottom right cell", 625, 466, 0, Mode::Normal, 1, 1, 1, 0, false},
    {"Last Stand", 566, 242, 0, Mode::LastStand, 0, 0, 1, 0, false},
    {"One to one", 566, 267, 0, Mode::OneToOne, 0, 0, 1, 0, false},
    {"Sonicdriver", 566, 292, 0, Mode::Normal, 0, 0, 0, 0, false},
    {"Teleport", 566, 317, 0, Mode::Normal, elsewhere, 0, 1, 0, false},
    {"Exit", 596, 142, 1, Mode::Quit, 0, 0, 1, 0, false},
    {"New", 596, 167, 1, Mode::GameOver, 0, 0, 1, 0, false},
    {"Quiet", 596, 192, 0, Mode::Normal, 1, 0, 1, 1, true},
    {"About", 536, 142, 0, Mode::Normal, 1, 0, 1, 0, true},
    {"Best", 536, 167, 0, Mode::Normal, 1, 0, 1, 0, true},
    {"Card", 536, 192, 0, Mode::Normal, 1, 0, 1, 0, true},
    {"the caption", 566, 217, 0, Mode::Normal, 1, 0, 1, 0, true},
    {"the status panel", 566, 50, 0, Mode::Normal, 1, 0, 1, 0, true},
    {"the backdrop", 495, 300, 0, Mode::Normal, 1, 0, 1, 0, true},
    {"the board's frame", 8, 8, 0, Mode::Normal, 1, 0, 1, 0, true},
};

class Click : public ::testing::TestWithParam<ClickCase> {};

// Through the three groups with their offsets into the handler table.
TEST_P(Click, RunsItsCommand) {
  const ClickCase& c = GetParam();
  start_program();
  board_with_player_in_the_middle();
  game.sonic_count = 1;
  game.first_teleport = 1;
  headless_click(10, c.x, c.y);
  if (c.waits) {
    headless_key(later_ms, 'x');  // closes a card if one opened
    headless_key(later_ms, '6');
  }
  end_script();
  EXPECT_EQ(play_input_read_command(), c.result);
  EXPECT_EQ(game.mode, c.mode_after);
  if (c.dx == elsewhere) {
    EXPECT_FALSE(game.player_x == 10 && game.player_y == 10);
  } else {
    EXPECT_EQ(game.player_x, 10 + c.dx);
    EXPECT_EQ(game.player_y, 10 + c.dy);
  }
  EXPECT_EQ(game.sonic_count, c.sonic_after);
  EXPECT_EQ(game.quiet, c.quiet_after);
  if (c.mode_after == Mode::GameOver) {
    EXPECT_EQ(command_button_face(3), 7) << "New is drawn up at once";
  }
}

INSTANTIATE_TEST_SUITE_P(MouseInput, Click, ::testing::ValuesIn(clicks), param_name<ClickCase>);

struct BoardClickCase {
  const char* name;
  std::vector<std::string> board;  // top-left on (8, 8)
  int col, row;
  int x_after, y_after;  // the key '2' takes the turn when the click does not
};
NAMED_CASE(BoardClickCase);

const BoardClickCase board_clicks[] = {
    {"next right", {".....", ".....", "..@.."}, 11, 10, 11, 10},
    {"far up and right", {".....", ".....", "..@.."}, 15, 7, 11, 9},
    {"far straight down", {".....", ".....", "..@.."}, 10, 20, 10, 11},
    {"far left on the same row", {".....", ".....", "..@.."}, 0, 10, 9, 10},
    {"the last square", {".....", ".....", "..@.."}, 25, 24, 11, 11},
    {"the player's own square", {".....", ".....", "..@.."}, 10, 10, 10, 10},
    {"beyond a heap", {".....", ".....", "..@#."}, 20, 10, 10, 11},
    {"beyond a Grindle", {".....", "...G.", "..@.."}, 20, 2, 10, 11},
};

class BoardClick : public ::testing::TestWithParam<BoardClickCase> {};

// One step towards the square clicked, only onto an empty square: never a push.
TEST_P(BoardClick, StepsTowardsTheSquare) {
  const BoardClickCase& c = GetParam();
  start_program();
  place_board(8, 8, c.board);
  board_cell_at(25, 0) = Cell::Grindle;
  ++game.grindles_left;
  game.mode = Mode::Normal;
  headless_click(10, square_centre_x(c.col), square_centre_y(c.row));
  headless_key(later_ms, '2');
  end_script();
  const Board before = board;
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.player_x, c.x_after);
  EXPECT_EQ(game.player_y, c.y_after);
  EXPECT_EQ(game.prev_x, c.x_after);
  EXPECT_EQ(game.prev_y, c.y_after);
  for (int i = 0; i < board_columns * board_rows; ++i) ASSERT_EQ(board.cells[i], before.cells[i]);
}

INSTANTIATE_TEST_SUITE_P(MouseInput, BoardClick, ::testing::ValuesIn(board_clicks),
                         param_name<BoardClickCase>);

// A click on the player's square let go before the game reads the button (press and release
// in one pump) still stays.
TEST(MouseInput, AQuickClickOnTheOwnSquareStays) {
  start_program();
  board_with_player_in_the_middle();
  headless_mouse_move(10, square_centre_x(10), square_centre_y(10));
  headless_mouse_button(0, true);
  headless_mouse_button(0, false);
  headless_key(later_ms, '8');
  end_script();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.player_x, 10);
  EXPECT_EQ(game.player_y, 10) << "the click stayed; the key waits for the next turn";
}

// Holding the button on the player's own square stays once; the next stay needs a new press.
TEST(MouseInput, AStayNeedsAFreshPress) {
  start_program();
  board_with_player_in_the_middle();
  headless_mouse_move(10, square_centre_x(10), square_centre_y(10));
  headless_mouse_button(0, true);
  headless_key(later_ms, '8');
  end_script();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.player_y, 10);
  const uint64_t start_ms = headless_now_ms();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_GE(headless_now_ms() - start_ms, later_ms / 2) << "the held button did not stay again";
  EXPECT_EQ(game.player_y, 9);
}

// Only a press and a release on the player's own square stay. A click let go elsewhere before
// the game read the button (the board was being drawn), with the pointer moved onto the player
// afterwards, is a click where it was made; a press elsewhere dragged onto the player is none.
struct StaleClickCase {
  const char* name;
  bool released_before_the_move;
  int16_t x_after, y_after;  // the key '2' takes the turn when the click does not
};
NAMED_CASE(StaleClickCase);

const StaleClickCase stale_clicks[] = {
    {"let go elsewhere then moved onto the player", true, 11, 11},
    {"pressed elsewhere then dragged onto the player", false, 10, 11},
};

class StaleClick : public ::testing::TestWithParam<StaleClickCase> {};

TEST_P(StaleClick, IsNoStay) {
  const StaleClickCase& c = GetParam();
  start_program();
  board_with_player_in_the_middle();
  headless_mouse_move(10, square_centre_x(15), square_centre_y(15));
  headless_mouse_button(0, true);
  if (c.released_before_the_move) headless_mouse_button(0, false);
  headless_mouse_move(0, square_centre_x(10), square_centre_y(10));
  if (!c.released_before_the_move) headless_mouse_button(0, false);
  kit_wait_until_ms(headless_now_ms() + 100);  // all of it comes while the game draws
  headless_key(later_ms, '2');
  end_script();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.player_x, c.x_after);
  EXPECT_EQ(game.player_y, c.y_after);
}

INSTANTIATE_TEST_SUITE_P(MouseInput, StaleClick, ::testing::ValuesIn(stale_clicks),
                         param_name<StaleClickCase>);

// A press on a pad cell dragged off it before the release does nothing.
TEST(MouseInput, APadPressDraggedOffIsCancelled) {
  start_program();
  board_with_player_in_the_middle();
  headless_mouse_move(10, 606, 407);
  headless_mouse_button(0, true);
  headless_mouse_move(100, 495, 300);  // the backdrop: off the pad, off the board
  headless_mouse_button(100, false);
  headless_key(later_ms, '2');
  end_script();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.player_x, 10);
  EXPECT_EQ(game.player_y, 11);
}

TEST(MouseInput, WithoutAMouseTheButtonIsNeverLookedAt) {
  start_program();
  board_with_player_in_the_middle();
  mouse_present = 0;
  headless_click(10, square_centre_x(11), square_centre_y(10));
  headless_key(later_ms, '2');
  end_script();
  EXPECT_EQ(play_input_read_command(), 0);
  EXPECT_EQ(game.player_x, 10);
  EXPECT_EQ(game.player_y, 11);
}

}  // namespace
