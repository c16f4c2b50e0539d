// Opening a card over the board and coming back to the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "card_test_support.h"
#include "game/main_loop.h"
#include "game/program.h"
#include "halloffame/hof_file.h"
#include "halloffame/ranking.h"
#include "hosts/headless/host_headless.h"
#include "input/keyboard.h"
#include "input/keys.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "rules/level.h"
#include "rules/state.h"
#include "screens/board_render.h"
#include "screens/cards.h"

namespace {

struct DrawnCell {
  int x, y;
  Picture code;
  bool absolute;
};
std::vector<DrawnCell> drawn;
void record_cell(int x, int y, Picture code, bool absolute) {
  drawn.push_back({x, y, code, absolute});
}

// The player's three blinks among the squares drawn since the log was cleared.
int blinks_of_player() {
  int blinks = 0;
  for (size_t i = 0; i + 1 < drawn.size(); ++i) {
    const DrawnCell& a = drawn[i];
    const DrawnCell& b = drawn[i + 1];
    if (!a.absolute && !b.absolute && a.x == game.player_x && a.y == game.player_y && b.x == a.x &&
        b.y == a.y && a.code == Picture::PlayerHit && b.code == Picture::Player) {
      ++blinks;
    }
  }
  return blinks;
}

int squares_drawn() {
  int n = 0;
  for (const DrawnCell& c : drawn) n += c.absolute == 0 ? 1 : 0;
  return n;
}

// Every piece on the board shows, every empty square is the plain background, and the
// dotted grid is back.
::testing::AssertionResult board_shown(const Screen& s) {
  for (int x = 0; x < board_columns; ++x) {
    for (int y = 0; y < board_rows; ++y) {
      const int left = 15 + 18 * x, top = 15 + 18 * y;
      const bool is_player = x == game.player_x && y == game.player_y;
      const bool empty = plain(s, left, top, left + 16, top + 16, 3);
      if ((board_cell_at(x, y) != Cell::Empty || is_player) == empty) {
        return ::testing::AssertionFailure()
               << "square (" << x << ", " << y << ") holds "
               << static_cast<int>(board_cell_at(x, y)) << (is_player ? " and the player" : "")
               << " but shows " << (empty ? "nothing" : "something");
      }
    }
  }
  for (int x = 15; x <= 481; x += 2) {
    if (s.at(x, 32) != 8) return ::testing::AssertionFailure() << "no grid at " << x << ", 32";
  }
  return ::testing::AssertionSuccess();
}

// A button's face, clear of its label and edge.
int face_of_command_button(const Screen& s, int index) {
  return s.at(506 + 60 * (index % 2) + 3, 130 + 25 * (index / 2) + 3);
}

class CloseInMode : public ::testing::TestWithParam<Mode> {};

// Only the card that closes a game leaves the board to the next level; in Repeat (Shift held)
// the board must come back like in Normal play.
TEST_P(CloseInMode, RedrawsTheBoardUnlessTheGameIsOver) {
  const Mode mode = GetParam();
  prepare_screen(true);
  game_start();
  level_start();
  game.mode = mode;
  drawn.clear();
  draw_cell_observer = record_cell;
  const Screen shown = show_card(0, 0);
  draw_cell_observer = nullptr;
  const Screen after = capture();

  EXPECT_EQ(face_of_command_button(shown, 0), 5);
  EXPECT_EQ(face_of_command_button(after, 0), 7);
  EXPECT_EQ(kbd_key_waiting(), 0);
  if (mode == Mode::GameOver) {
    EXPECT_TRUE(plain(after, 14, 14, 482, 464, 3));
    EXPECT_EQ(squares_drawn(), 0);
  } else {
    EXPECT_TRUE(board_shown(after));
    EXPECT_EQ(blinks_of_player(), 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, CloseInMode,
                         ::testing::Values(Mode::Normal, Mode::Repeat, Mode::GameOver));

TEST(OpenCard, KeysTypedBeforeAndWhileShownAreAllDiscarded) {
  prepare_screen(false);
  headless_key(0, 'x');
  headless_key(0, 'y');
  headless_key(0, 'z');
  kit_poll(false);
  game.mode = Mode::GameOver;
  screen_open_card(Card::Freeware, 0);
  EXPECT_EQ(kbd_key_waiting(), 0);
}

// What a page lays out itself: each line once (a title's shadow is no second title), in reading
// order (a postcard's message before its address), as UTF-8; nothing once the card closes.
TEST(OpenCard, HandsTheHostTheWordsItShows) {
  prepare_screen(false);
  game.mode = Mode::GameOver;
  std::string about, freeware;
  headless_call(100, [&about] { about = headless_card_text(); });
  headless_key(100, ' ');
  screen_open_card(Card::About, 0);
  EXPECT_FALSE(headless_card_shown());
  headless_call(100, [&freeware] { freeware = headless_card_text(); });
  headless_key(100, ' ');
  screen_open_card(Card::Freeware, 0);
  EXPECT_FALSE(headless_card_shown());

  EXPECT_EQ(about.rfind("Skrandel 1.3 - The Game of Logic\n", 0), 0u) << about;
  EXPECT_EQ(about.find("The Game of Logic", 20), std::string::npos) << "the title once";
  EXPECT_NE(about.find("\nRules are simple:\n"), std::string::npos);
  EXPECT_NE(freeware.find("ei mit\u00e4\u00e4n!"), std::string::npos) << freeware;
  const size_t message = freeware.find("\nHi,\n");
  const size_t message_end = freeware.find("too..");
  const size_t address = freeware.find("12 Scrapheap Lane");
  ASSERT_NE(message, std::string::npos) << freeware;
  ASSERT_NE(address, std::string::npos);
  EXPECT_LT(freeware.find("Grindleton, 1.4.1994"), message);
  EXPECT_LT(message_end, address);
}

// The table's rows as the host gets them: the lines that hold a cell break.
std::vector<std::string> table_rows(const std::string& words) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start <= words.size()) {
    const size_t end = std::min(words.find('\n', start), words.size());
    std::string line = words.substr(start, end - start);
    if (line.find('\t') != std::string::npos) rows.push_back(line);
    start = end + 1;
  }
  return rows;
}

// While a new best game's name is typed, the host has the card's words: the table, the new
// row holding the name so far with a caret mark where typing goes; then the name entered.
TEST(OpenCard, TheHallOfFameHandsOverItsTableAndTheNameAsItIsTyped) {
  prepare_screen(false);
  game.mode = Mode::GameOver;
  hof_set_defaults(0);
  hof.entries[0].score = 2000;
  hof.entries[0].level = 5;
  std::strcpy(hof.entries[0].name, "Best");
  std::strcpy(hof.last_name, "Zed");
  const int place = hof_insert(3, 1234);
  ASSERT_EQ(place, 2);

  std::string offered, typing, entered, closed;
  bool shown_while_typing = false;
  headless_call(100, [&] { offered = headless_card_text(); });
  headless_key(20, 27);  // Esc empties the name offered
  headless_key(20, 'W');
  headless_key(20, 'e');
  headless_key(20, 'b');
  headless_key(20, key::left);
  headless_call(100, [&] {
    typing = headless_card_text();
    shown_while_typing = headless_card_shown();
  });
  headless_key(20, 13);
  headless_call(100, [&] { entered = headless_card_text(); });
  headless_key(100, ' ');
  screen_open_card(Card::Best, place);
  closed = headless_card_text();

  const std::string caret = "\u2038";
  const std::string heading = "Place\tName\tLevel\tPoints";
  const std::string best = "1\tBest\t5\t2000";
  EXPECT_EQ(table_rows(offered),
            (std::vector<std::string>{heading, best, "2\tZed" + caret + "\t3\t1234"}));
  EXPECT_TRUE(shown_while_typing);
  EXPECT_EQ(typing.rfind(std::string(card_titles[1]) + "\n", 0), 0u) << typing;
  EXPECT_NE(typing.find("\nBut I go on forever.\"\n"), std::string::npos) << typing;
  EXPECT_NE(typing.find("\nAverage Highscore is 1617.0 points."), std::string::npos) << typing;
  EXPECT_EQ(table_rows(typing),
            (std::vector<std::string>{heading, best, "2\tWe" + caret + "b\t3\t1234"}));
  EXPECT_EQ(table_rows(entered), (std::vector<std::string>{heading, best, "2\tWeb\t3\t1234"}));
  EXPECT_EQ(closed, "");
  EXPECT_FALSE(headless_card_shown());
}

TEST(OpenCard, AQuitRequestEndsTheWait) {
  prepare_screen(false);
  game.mode = Mode::GameOver;
  headless_quit(100);
  screen_open_card(Card::About, 0);
  EXPECT_TRUE(kit_quit_requested());
}

// A game that enters the hall of fame: the Best card wipes the board, and the next game's
// first level draws its own.
TEST(BestCardAfterAGame, WipesTheBoardForTheNextLevel) {
  prepare_screen(true);
  game_start();
  level_start();
  game.score = 1234;
  game.mode = Mode::GameOver;
  Screen shown;
  headless_key(100, 13);  // the name as offered
  headless_call(100, [&shown] { shown = capture(); });
  headless_key(100, ' ');
  drawn.clear();
  draw_cell_observer = record_cell;
  game_end();
  draw_cell_observer = nullptr;
  const Screen after = capture();

  EXPECT_TRUE(text_shown(shown, 247 - 4 * 31, 22, TextFont::rom_8x16, card_titles[1], 14));
  EXPECT_TRUE(plain(after, 14, 14, 482, 464, 3));
  EXPECT_EQ(squares_drawn(), 0);

  game_start();
  level_start();
  EXPECT_TRUE(board_shown(capture()));
}

// The whole program, played on the headless host.
enum class Open { Key, Button };
enum class Close { Key, Click };
struct PlayCase {
  const char* name;
  int card;
  Open open;
  Close close;
  int shift;
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

class DuringPlay : public ::testing::TestWithParam<PlayCase> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("skrandel_cards_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    setenv("CDTMP", dir_.string().c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_P(DuringPlay, OpensClosesAndGivesTheBoardBack) {
  const PlayCase c = GetParam();
  headless_reset();

  Board before{};
  int px = -1, py = -1, level = -1;
  int32_t score = -1;
  bool in_play = false;
  headless_call(5000, [&] {
    in_play = game.mode == Mode::Normal && game.level == 1;
    before = board;
    px = game.player_x;
    py = game.player_y;
    level = game.level;
    score = game.score;
    drawn.clear();
    draw_cell_observer = record_cell;
  });
  const int button_x = 506 + 60 * ((2 * c.card) % 2) + 30;
  const int button_y = 130 + 25 * c.card + 12;
  if (c.open == Open::Key) {
    headless_key(100, static_cast<uint16_t>(c.shift != 0 ? 'A' + c.card : 'a' + c.card), c.shift);
  } else {
    headless_mouse_move(100, button_x, button_y);
    headless_mouse_button(50, true);
    headless_mouse_button(50, false);
  }
  Screen shown;
  headless_call(500, [&shown] { shown = capture(); });
  if (c.close == Close::Key) {
    headless_key(100, ' ');  // a stay, were it passed on
  } else {
    // Held longer than the board's blinks: the card must wait for the release, or the
    // press would go on to the board as a step.
    headless_mouse_move(100, 300, 300);
    headless_mouse_button(50, true);
    headless_mouse_button(1500, false);
  }
  Screen after;
  Mode mode_after = Mode::Quit;
  bool same_board = false;
  headless_call(3000, [&] {
    after = capture();
    draw_cell_observer = nullptr;
    mode_after = game.mode;
    same_board = std::memcmp(&before, &board, sizeof board) == 0;
  });
  headless_key(100, 27);

  ASSERT_EQ(program_main(), 0);
  ASSERT_TRUE(in_play);
  ASSERT_EQ(game.mode, Mode::Quit);

  const char* title = card_titles[c.card];
  EXPECT_TRUE(text_shown(shown, 247 - 4 * static_cast<int>(std::strlen(title)), 22,
                         TextFont::rom_8x16, title, 14));
  EXPECT_EQ(face_of_command_button(shown, 2 * c.card), 5);
  EXPECT_EQ(face_of_command_button(after, 2 * c.card), 7);

  // No turn passed: the Grindles stand where they stood, the player too, the counts unchanged.
  EXPECT_TRUE(same_board);
  EXPECT_EQ(game.player_x, px);
  EXPECT_EQ(game.player_y, py);
  EXPECT_EQ(game.level, level);
  EXPECT_EQ(game.score, score);
  EXPECT_EQ(mode_after, c.shift != 0 ? Mode::Repeat : Mode::Normal);

  EXPECT_TRUE(board_shown(after));
  EXPECT_EQ(blinks_of_player(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, DuringPlay,
    ::testing::Values(PlayCase{"AboutByKeyClosedByClick", 0, Open::Key, Close::Click, 0},
                      PlayCase{"CardByButtonClosedByKey", 2, Open::Button, Close::Key, 0},
                      PlayCase{"BestByButtonClosedByClick", 1, Open::Button, Close::Click, 0},
                      PlayCase{"AboutWithShiftHeldClosedByKey", 0, Open::Key, Close::Key, 2}),
    [](const ::testing::TestParamInfo<PlayCase>& param) { return std::string(param.param.name); });

}  // namespace
