// The Best card's body on the headless host: the table, the statistics and the name entry.
#include "screens/hof_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "halloffame/hof_file.h"
#include "halloffame/hof_test_util.h"
#include "halloffame/ranking.h"
#include "hosts/headless/host_headless.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "kit/fonts/rom_fonts.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "kit/timer.h"
#include "kit/vga.h"
#include "rules/state.h"
#include "screens/main_screen.h"
#include "sound/speaker.h"
#include "ui/palette_anim.h"

namespace {

constexpr int32_t created = 1700000000;  // Tue Nov 14 22:13:20 2023 UTC
constexpr int row_name_x = 89;

// One byte of a glyph, its highest bit the leftmost pixel. A height other than 8 or 14 reads the
// 16-row table, so row has to stay below the height passed.
uint8_t glyph_row(int height, uint8_t c, int row) {
  if (height == 8) return rom_font_8x8[c][row];
  if (height == 14) return rom_font_8x14[c][row];
  return rom_font_8x16[c][row];
}

// A text drawn from the ROM font tables at its place: glyph pixels in the colour, every other
// pixel of its cells in the background.
::testing::AssertionResult shows(int x, int y, const std::string& text, int colour, int height = 16,
                                 int halign = 1, int skip_x = -1) {
  const int n = static_cast<int>(text.size());
  // With halign 1 the text starts at x, with 4 it ends just before x, otherwise it is centred on
  // x. "2000" at 464 with halign 4 starts at 464 - 32 = 432, and its last pixel column is 463.
  const int left = halign == 1 ? x : halign == 4 ? x - 8 * n : x - 4 * n;
  // y is the middle of the line: at 129 with height 16 the glyph rows are 121 to 136.
  const int top = y - height / 2;
  for (int k = 0; k < n; ++k) {
    for (int row = 0; row < height; ++row) {
      const uint8_t bits =
          glyph_row(height, static_cast<uint8_t>(text[static_cast<size_t>(k)]), row);
      for (int col = 0; col < 8; ++col) {
        const int px = left + 8 * k + col;
        // The cursor's line stands in the last pixel column of the cell before it: after "Zed"
        // that is 89 + 2 * 8 + 7 = 112. A check made during editing leaves that column out.
        if (px == skip_x) continue;
        const int want = (bits & (0x80 >> col)) ? colour : 3;
        const int got = kit_pixel(px, top + row);
        if (got != want) {
          return ::testing::AssertionFailure()
                 << "\"" << text << "\" at (" << x << ", " << y << "): pixel (" << px << ", "
                 << top + row << ") is " << got << ", expected " << want;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult plain(int x1, int y1, int x2, int y2, int colour = 3) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const int got = kit_pixel(x, y);
      if (got != colour) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << got << ", expected " << colour;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::array<int, 3> entry(int16_t index) {
  const uint8_t* c = kit_palette()[index];
  return {c[0], c[1], c[2]};
}

// What screen_open_card and screen_draw_card leave before they hand over to screen_hof_show.
void clear_card() {
  // Colour 3 is what shows() expects behind text and plain() takes by default. A test that shows a
  // second screen calls this again, or the first screen's rows would still be there.
  kit_set_fill(solid_fill, 3, Backing::opaque);
  kit_rect(14, 14, 482, 464, RectStyle::filled);
  kit_select_font(TextFont::rom_8x14, Backing::see_through);
  kit_set_text_align(Align::centre, Align::centre);
  kit_set_back_colour(7);
}

// Events are queued before screen_hof_show is called, because with a new entry that call returns
// only after the name is finished. Each delay counts from the event queued before it, so the order
// of the headless calls is the order of play.
class HofScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    headless_reset();
    headless_set_calendar_seconds(created);
    ASSERT_TRUE(kit_open_display());
    kit_set_mode(DisplayMode::graphics);
    sound_open();
    kit_identity_attributes();
    kit_set_dac_block(program_palette, 0, 16);
    mouse_reset();
    // The main screen is not drawn here, so the frame is set by hand, to the values
    // main_screen_test expects from screen_draw_main.
    board_frame = Rect{14, 14, 481, 463};
    clear_card();
    hof_set_defaults(0);
  }
  // Checks inside the editor run 100 ms after the key before them: more than a tick, so the
  // editor has taken that key by then.
  // Types the keys 20 ms apart, then Enter, then a key the editor must leave unread.
  static void script(const std::vector<uint16_t>& keys, bool enter = true) {
    for (uint16_t key : keys) headless_key(20, key);
    // Cases whose own keys finish the edit pass false: an extra Enter would then be waiting in
    // front of the 'z'.
    if (enter) headless_key(20, 13);
    headless_key(20, 'z');
  }
  // The key after the finishing one arrives 20 ms later: an editor still running reads it.
  static void expect_left_unread() {
    kit_wait_until_ms(kit_now_ms() + 100);
    EXPECT_FALSE(kit_quit_requested());
    // A failed ASSERT leaves just this helper: the read below is skipped when no key waits, but
    // the calling test runs on.
    ASSERT_TRUE(kbd_key_waiting());
    EXPECT_EQ(kbd_read_key(), 'z');
  }
  // Place 2 behind a best game of 2000, named "Zed" from the last name.
  static void enter_second(const char* name = "Zed") {
    // Overwrites the fresh table's single row, so the new game with 1234 points ranks behind 2000.
    // Places count from 1: place 2 is entries[1].
    hof.entries[0].score = 2000;
    hof.entries[0].level = 5;
    std::strcpy(hof.entries[0].name, "Best");
    std::strcpy(hof.last_name, name);
    ASSERT_EQ(hof_insert(3, 1234), 2);
  }
};

TEST_F(HofScreen, FreshTableFromTheSidePanel) {
  const TickHandler vector_before = kit_timer_vector();
  game.seed = 1;
  screen_hof_show(0);

  EXPECT_TRUE(shows(124, 59, "\"For men may come and men may go,", 15, 8));
  EXPECT_TRUE(shows(124, 69, " But I go on forever.\"", 15, 8));
  EXPECT_TRUE(shows(154, 81, "- Alfred, Lord Tennyson, 1809-1892", 8, 8));
  EXPECT_TRUE(plain(14, 92, 480, 92, 8));
  EXPECT_TRUE(plain(14, 93, 14, 93, 8));
  EXPECT_TRUE(plain(15, 93, 480, 93, 15));
  EXPECT_TRUE(plain(481, 92, 481, 93, 3));

  EXPECT_TRUE(shows(24, 104, "Place", 4));
  EXPECT_TRUE(shows(94, 104, "Name", 4));
  EXPECT_TRUE(shows(354, 104, "Level", 4));
  EXPECT_TRUE(shows(414, 104, "Points", 4));

  // Row p is centred on y = 104 + 25 * p, so places 1, 2 and 3 are at 129, 154 and 179.
  EXPECT_TRUE(shows(34, 129, " 1:", 8));
  EXPECT_TRUE(shows(89, 129, "Hallorin - Zombrin", 8));
  EXPECT_TRUE(shows(394, 129, "0", 8, 16, 4));
  EXPECT_TRUE(shows(464, 129, "0", 8, 16, 4));
  EXPECT_TRUE(plain(15, 138, 480, 373));  // one row only

  EXPECT_TRUE(plain(14, 374, 480, 374, 8));
  EXPECT_TRUE(plain(15, 375, 480, 375, 15));

  // The coloured pieces of a line follow each other without a gap: "Average score is " has 17
  // characters, so the number starts at 34 + 17 * 8 = 170, and its 3 characters put " points." at
  // 194.
  EXPECT_TRUE(shows(34, 394, "0", 4));
  EXPECT_TRUE(shows(42, 394, " games played since Tue Nov 14 22:13:20 2023.", 8));
  EXPECT_TRUE(shows(34, 409, "Average score is ", 8));
  EXPECT_TRUE(shows(170, 409, "0.0", 4));
  EXPECT_TRUE(shows(194, 409, " points.", 8));
  EXPECT_TRUE(shows(34, 424, "Average Highscore is ", 8));
  EXPECT_TRUE(shows(202, 424, "0.0", 4));
  EXPECT_TRUE(shows(226, 424, " points.", 8));

  // No entry: no blinking and no editor.
  EXPECT_EQ(kit_timer_vector(), vector_before);
  EXPECT_EQ(entry(1), (std::array<int, 3>{0, 0, 42}));
  EXPECT_FALSE(kit_quit_requested());
  // The tune is chosen by one draw from the game's generator.
  EXPECT_EQ(game.seed, 1103527590u);  // one draw from seed 1
  EXPECT_GT(sound_notes_left(), 0);
}

TEST_F(HofScreen, StatisticsAfterThreeGames) {
  // The three games add up to 1000, and 1000 / 3 shows as 333.3. Both averages agree because the
  // three are also the whole table: the row of the fresh one is gone.
  hof_insert(1, 500);
  hof_insert(1, 300);
  hof_insert(1, 200);
  screen_hof_show(0);
  EXPECT_TRUE(shows(34, 394, "3", 4));
  EXPECT_TRUE(shows(170, 409, "333.3", 4));
  EXPECT_TRUE(shows(210, 409, " points.", 8));
  EXPECT_TRUE(shows(202, 424, "333.3", 4));
  EXPECT_TRUE(shows(34, 179, " 3:", 8));
  EXPECT_TRUE(shows(464, 179, "200", 8, 16, 4));
  EXPECT_TRUE(plain(15, 188, 480, 373));
}

TEST_F(HofScreen, NewEntryAtPlaceTwoIsWhiteWithTheCursorAfterTheName) {
  enter_second();
  // The handler in the timer vector tells whether the blink is running: editing puts another one
  // in, and the old one must be back afterwards.
  const TickHandler vector_before = kit_timer_vector();
  bool checked = false;
  // Runs while the editor waits, before the Enter that script queues. The flag proves afterwards
  // that it ran; without it, a call that never came would go unnoticed.
  headless_call(100, [&] {
    checked = true;
    EXPECT_TRUE(shows(34, 129, " 1:", 8));
    EXPECT_TRUE(shows(89, 129, "Best", 8));
    EXPECT_TRUE(shows(394, 129, "5", 8, 16, 4));
    EXPECT_TRUE(shows(464, 129, "2000", 8, 16, 4));
    EXPECT_TRUE(shows(34, 154, " 2:", 15));
    EXPECT_TRUE(shows(89, 154, "Zed", 15, 16, 1, 112));
    EXPECT_TRUE(shows(394, 154, "3", 15, 16, 4));
    EXPECT_TRUE(shows(464, 154, "1234", 15, 16, 4));
    EXPECT_TRUE(plain(112, 145, 112, 163, 1));  // a line one pixel left of cell 3
    EXPECT_TRUE(plain(113, 145, 120, 163, 3));
    const auto c = entry(1);
    // The cursor's pixels stay colour 1; the blink changes palette entry 1. Either grey, 63 or 42,
    // is accepted, so the check does not depend on the phase of the blink.
    EXPECT_TRUE(c[0] == c[1] && c[1] == c[2] && (c[0] == 63 || c[0] == 42)) << c[0];
    EXPECT_NE(kit_timer_vector(), vector_before);  // the blink is hooked in
  });
  script({});
  screen_hof_show(2);
  EXPECT_TRUE(checked);
  expect_left_unread();
  EXPECT_STREQ(hof.entries[1].name, "Zed");
  EXPECT_STREQ(hof.last_name, "Zed");
  EXPECT_TRUE(shows(89, 154, "Zed", 15));
  // The glyphs start at row 154 - 8 = 146, so anything in rows 144 and 145 would be a remnant of
  // the cursor.
  EXPECT_TRUE(plain(112, 144, 121, 145, 3));  // the cursor is gone
  EXPECT_EQ(entry(1), (std::array<int, 3>{0, 0, 42}));
  EXPECT_EQ(kit_timer_vector(), vector_before);
}

struct EditCase {
  const char* name;
  std::vector<uint16_t> keys;
  std::string expected;
  bool enter = true;  // Enter finishes; otherwise the keys do
  std::string initial = "Zed";
};

// Has to stand above edit_cases, which uses it: objects at namespace scope in one file are set up
// in the order they are written.
const std::string n28(28, 'n');
const std::string n30(30, 'n');

// A key below 256 is a character or control code; an extended key has its scan code in the high
// byte, as in 0x4B00 for Left. In InsertInTheMiddle two Lefts take the cursor from 3 to 1, and X
// lands there: "ZXed". In CtrlW one Left leaves it at 2, and the two characters before it go: "d".
// Enter on a line emptied by Esc brings the last name back.
const EditCase edit_cases[] = {
    {"Typing", {'a', 'b'}, "Zedab"},
    {"InsertInTheMiddle", {0x4B00, 0x4B00, 'X'}, "ZXed"},
    {"Backspace", {8, 8}, "Z"},
    {"CtrlBackspace", {127}, "Ze"},
    {"BackspaceAtTheStartDoesNothing", {0x4700, 8, 'A'}, "AZed"},
    {"Del", {0x4700, 0x5300}, "ed"},
    {"CtrlD", {1, 4}, "ed"},
    {"DelAtTheEndDoesNothing", {0x5300, 'A'}, "ZedA"},
    {"HomeAndEnd", {0x4700, 'A', 0x4F00, 'B'}, "AZedB"},
    {"CtrlAAndCtrlE", {1, 'A', 5, 'B'}, "AZedB"},
    {"LeftAndRight", {0x4B00, 0x4B00, 0x4D00, 'X'}, "ZeXd"},
    {"CtrlBAndCtrlF", {2, 2, 6, 'X'}, "ZeXd"},
    {"RightAtTheEndDoesNothing", {0x4D00, 'X'}, "ZedX"},
    {"CtrlK", {0x4700, 0x4D00, 11}, "Z"},
    {"CtrlEnd", {0x4B00, 0x7500}, "Ze"},
    {"CtrlW", {0x4B00, 23}, "d"},
    {"CtrlHomeThenTyping", {0x4B00, 0x4B00, 0x7700, 'X'}, "Xed"},
    {"Overwrite", {0x5200, 0x4700, 'A', 'b'}, "Abd"},
    {"OverwriteAtTheEndAppends", {0x5200, 'Q'}, "ZedQ"},
    {"InsTwiceInsertsAgain", {0x5200, 0x5200, 0x4700, 'A'}, "AZed"},
    {"EscThenTyping", {27, 'B', 'o'}, "Bo"},
    {"EscThenEnterFallsBackToTheLastName", {27}, "Zed", true, "Zed"},
    {"EscErasesTheWholeLine", {'x', 'y', 'z', 27}, "Zed"},
    {"OtherKeysAreIgnored", {3, 9, 0x3B00, 0x4800, 255, 'x'}, "Zedx"},
    {"CodePage437Bytes", {0x84, 0xE1}, "Zed\x84\xE1"},
    {"CtrlEnterFinishes", {'k', 10}, "Zedk", false},
    {"ThirtyCharactersRefuseMore", {'a', 'b', 'c', 0x5200, 0x4700, 'Q'}, n28 + "ab", true, n28},
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class HofEdit : public HofScreen, public ::testing::WithParamInterface<EditCase> {};

TEST_P(HofEdit, KeysEditTheNameAndTheLine) {
  const EditCase& c = GetParam();
  enter_second(c.initial.c_str());
  script(c.keys, c.enter);
  screen_hof_show(2);
  expect_left_unread();
  EXPECT_EQ(std::string(hof.entries[1].name), c.expected);
  EXPECT_EQ(std::string(hof.last_name), c.expected);
  // The row shows the name and nothing else: every stretch left over was erased.
  EXPECT_TRUE(shows(row_name_x, 154, c.expected, 15));
  // The gap between " 2:", which ends before 58, and the name at 89. With the cursor at the start
  // of the name, its line is in column 88.
  EXPECT_TRUE(plain(58, 144, 88, 164));
  EXPECT_TRUE(plain(row_name_x + 8 * static_cast<int>(c.expected.size()), 144, 345, 164));
}

// The case names become part of the test names, so they must differ from each other and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, HofEdit, ::testing::ValuesIn(edit_cases),
                         [](const ::testing::TestParamInfo<EditCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(HofScreen, InsShowsABoxAroundTheCharacter) {
  enter_second();
  int checks = 0;
  headless_key(20, 0x5200);
  headless_call(100, [&] {
    ++checks;
    // Around cell 3, after the name: lines at 112 and 120, from 144 to 164.
    EXPECT_TRUE(plain(112, 145, 112, 163, 1));
    EXPECT_TRUE(plain(120, 145, 120, 163, 1));
    EXPECT_TRUE(plain(112, 144, 120, 144, 1));
    EXPECT_TRUE(plain(112, 164, 120, 164, 1));
  });
  headless_key(20, 0x4700);
  headless_call(100, [&] {
    ++checks;
    // At the start of the name the box surrounds cell 0: left side 89 - 1 = 88, right side 8
    // further at 96.
    EXPECT_TRUE(plain(88, 145, 88, 163, 1));
    EXPECT_TRUE(plain(96, 145, 96, 163, 1));
    EXPECT_TRUE(plain(88, 144, 96, 144, 1));
    EXPECT_TRUE(plain(113, 144, 120, 144, 3));  // the old box is hidden
    EXPECT_TRUE(plain(120, 145, 120, 163, 3));
  });
  headless_key(20, 0x5200);
  headless_call(100, [&] {
    ++checks;
    EXPECT_TRUE(plain(88, 145, 88, 163, 1));
    EXPECT_TRUE(plain(89, 144, 96, 144, 3));  // back to a line
    // Column 96 also belongs to the cell of 'Z', whose glyph covers rows 146 to 161, so the check
    // keeps to the rows below it.
    EXPECT_TRUE(plain(96, 162, 96, 163, 3));
    EXPECT_TRUE(plain(89, 164, 96, 164, 3));
  });
  script({});
  screen_hof_show(2);
  EXPECT_EQ(checks, 3);
  expect_left_unread();
}

TEST_F(HofScreen, ThirtyCharacterNameRefusesMoreInBothModes) {
  enter_second(n30.c_str());
  // A full name takes no further character: 'x' is refused while inserting, 'y' at the end after
  // Ins, and 'Q' on the first character too, although overwriting there would not make the name
  // longer.
  script({'x', 0x5200, 'y', 0x4700, 'Q'});
  screen_hof_show(2);
  expect_left_unread();
  EXPECT_EQ(std::string(hof.entries[1].name), n30);
  EXPECT_TRUE(shows(row_name_x, 154, n30, 15));
}

TEST_F(HofScreen, ClickFinishesWhenTheButtonIsReleased) {
  enter_second();
  const TickHandler vector_before = kit_timer_vector();
  bool still_editing = false;
  headless_key(20, 'k');
  headless_mouse_move(20, 300, 300);
  headless_mouse_button(20, true);
  // The press alone must not end the edit: 100 ms after it the blink's handler is still hooked in.
  headless_call(100, [&] { still_editing = kit_timer_vector() != vector_before; });
  headless_mouse_button(20, false);
  headless_key(20, 'z');
  screen_hof_show(2);
  EXPECT_TRUE(still_editing);
  expect_left_unread();
  EXPECT_EQ(mouse_state() & 1, 0);
  EXPECT_STREQ(hof.entries[1].name, "Zedk");
  EXPECT_STREQ(hof.last_name, "Zedk");
}

TEST_F(HofScreen, QuitRequestKeepsTheNameAsTyped) {
  enter_second();
  headless_key(20, 'q');
  headless_quit(20);
  screen_hof_show(2);
  EXPECT_TRUE(kit_quit_requested());
  EXPECT_STREQ(hof.entries[1].name, "Zedq");
  EXPECT_STREQ(hof.last_name, "Zedq");
  EXPECT_EQ(entry(1), (std::array<int, 3>{0, 0, 42}));
}

TEST_F(HofScreen, LastNameIsTheNextEntrantsAlsoAfterARestart) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  hof_folder = dir.path();
  hof_open_in_folder();
  hof_read(0);

  ASSERT_EQ(hof_insert(2, 700), 1);
  script({27, 'N', 'e', 'o'});
  screen_hof_show(1);
  expect_left_unread();
  EXPECT_STREQ(hof.last_name, "Neo");

  // The next game in this run starts with that name, the cursor after it. (Each screen
  // starts a tune, and a tune waits for the one before; stopping it keeps the script's timing.)
  sound_stop();
  clear_card();
  ASSERT_EQ(hof_insert(4, 900), 1);
  bool checked = false;
  headless_call(100, [&] {
    checked = true;
    EXPECT_TRUE(shows(row_name_x, 129, "Neo", 15, 16, 1, 112));
    EXPECT_TRUE(plain(112, 120, 112, 138, 1));
  });
  script({});
  screen_hof_show(1);
  EXPECT_TRUE(checked);
  expect_left_unread();

  hof_write(0);
  hof_close();
  // With the table wiped from memory, the name checked below has to come from the file. Writing
  // and closing must therefore come first.
  std::memset(&hof, 0, sizeof hof);
  hof_open_in_folder();
  hof_read(0);
  EXPECT_STREQ(hof.last_name, "Neo");
  sound_stop();
  clear_card();
  ASSERT_EQ(hof_insert(1, 50), 3);
  checked = false;
  headless_call(100, [&] {
    checked = true;
    EXPECT_TRUE(shows(row_name_x, 179, "Neo", 15, 16, 1, 112));
  });
  script({});
  screen_hof_show(3);
  EXPECT_TRUE(checked);
  EXPECT_STREQ(hof.entries[2].name, "Neo");
  hof_close();
}

}  // namespace
