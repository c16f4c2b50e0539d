// The frame every card shares, and the About card line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "card_test_support.h"
#include "halloffame/hof_file.h"
#include "hosts/headless/host_headless.h"
#include "kit/gfx.h"
#include "screens/cards.h"

namespace {

class CardFrame : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(CardFrame, TitleEdgeGrooveAndCorners) {
  const auto [card, icons] = GetParam();
  prepare_screen(icons);
  const Screen s = show_card(static_cast<int>(card), 0);

  // Title centred on (247, 30), its shadow on (248, 32): 8x16 cells from y - 8.
  const char* title = card_titles[card];
  const int w = 8 * static_cast<int>(std::strlen(title));
  const int left = 247 - w / 2;
  const std::vector<bool> mask = text_mask(TextFont::rom_8x16, title);
  int title_pixels = 0;
  for (int y = 20; y <= 40; ++y) {
    for (int x = left - 2; x <= left + w + 2; ++x) {
      const int i = x - left, j = y - 22;
      const int si = x - left - 1, sj = y - 24;
      const bool in_title = i >= 0 && i < w && j >= 0 && j < 16 && mask[j * w + i];
      const bool in_shadow = si >= 0 && si < w && sj >= 0 && sj < 16 && mask[sj * w + si];
      const int want = in_title ? 14 : in_shadow ? 7 : 3;
      title_pixels += in_title ? 1 : 0;
      ASSERT_EQ(s.at(x, y), want) << "title of card " << card << " at (" << x << ", " << y << ")";
    }
  }
  EXPECT_GT(title_pixels, 0);

  // The raised edge (15, 15)-(481, 463) inside the plain board area (14, 14)-(482, 464).
  for (int x = 14; x <= 482; ++x) {
    EXPECT_EQ(s.at(x, 14), 3) << x;
    EXPECT_EQ(s.at(x, 464), 3) << x;
    if (x >= 15 && x <= 481) {
      EXPECT_EQ(s.at(x, 15), 15) << x;
    }
    if (x >= 16 && x <= 481) {
      EXPECT_EQ(s.at(x, 463), 8) << x;
    }
  }
  for (int y = 15; y <= 464; ++y) {
    EXPECT_EQ(s.at(482, y), 3) << y;
    if (y >= 16 && y <= 463) {
      EXPECT_EQ(s.at(481, y), 8) << y;
    }
    // Grooves and separators cross the left edge; elsewhere it is white on the plain field.
    if (s.at(14, y) != 8) {
      EXPECT_EQ(s.at(14, y), 3) << y;
      if (y <= 463) {
        EXPECT_EQ(s.at(15, y), 15) << y;
      }
    }
  }

  // The groove under the title: rows 41 and 42 from x 14 to x 480.
  for (int x = 14; x <= 480; ++x) {
    EXPECT_EQ(s.at(x, 41), 8) << x;
    EXPECT_EQ(s.at(x, 42), x == 14 ? 8 : 15) << x;
  }

  // A Grindle in each corner only when the icon sheet is loaded.
  const int corners[4][2] = {{19, 19}, {461, 19}, {19, 443}, {461, 443}};
  for (const auto& c : corners) {
    if (icons) {
      EXPECT_TRUE(picture_at(s, c[0], c[1], 0, 0)) << c[0] << ", " << c[1];
    } else {
      EXPECT_TRUE(plain(s, c[0] - 1, c[1] - 1, c[0] + 17, c[1] + 17, 3)) << c[0] << ", " << c[1];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllCards, CardFrame,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Bool()));

struct Expected {
  int x, y;  // left edge, vertical centre
  const char* text;
  int color;
};

// The rules, hints and points as they must stand, x 24 being the card's text column.
const Expected about_lines[] = {
    {24, 234, "Rules are simple:", 4},
    {24, 249, "1.", 8},
    {40, 249, " You move, they move (always towards you).", 15},
    {24, 259, "2.", 8},
    {40, 259, " A touch kills (only one item per square).", 15},
    {24, 269, "3.", 8},
    {40, 269, " Destroy Grindles, stay alive.", 15},
    {24, 284, "Hint:", 8},
    {64, 284, " Save Sonic Screwdriver(s) as long as possible.", 15},
    {24, 294, "Hint:", 8},
    {64, 294, " Avoid Teleporting as long as possible.", 15},
    {24, 304, "Hint:", 8},
    {64, 304, " When Grindles crash, there's a Scrapheap. Stand", 15},
    {24, 314, "      behind one and let Grindles walk into it.", 15},
    {24, 324, "Hint:", 8},
    {64, 324, " Make lots of Scrapheaps to stand behind.", 15},
    {24, 334, "Hint:", 8},
    {64, 334, " You can use both mouse and keyboard numberpad.", 15},
    {24, 344, "      Spacebar == take a step, but don't move.", 15},
    {24, 354, "Hint:", 8},
    {64, 354, " My record is level 26 with 51965 points :-)", 15},
    {24, 377, "Points per Grindle (", 4},
    {184, 377, "there's 5 * level Grindles", 8},
    {392, 377, "):", 4},
    {24, 392, "Crash                    10 points.", 15},
    {24, 402, "One-to-one                0 points.", 15},
    {24, 412, "Laststand                15 points.", 15},
    {24, 422, "Sonic Screwdriver        20 points.", 15},
    {24, 432, "Survived level bonus     100 * level points.", 15},
};

// What the credits say the game is: a game of its own in the DOS style.
const Expected about_version_lines[] = {
    {24, 181, "This is version ", 15},
    {152, 181, "1.3", 8},
    {176, 181, " of ", 15},
    {208, 181, "Skrandel", 8},
    {272, 181, ", a game in the", 15},
    {24, 191, "DOS", 8},
    {48, 191, " style: ", 15},
    {112, 191, "16 colours", 8},
    {192, 191, ", a ", 15},
    {224, 191, "mouse", 8},
    {264, 191, " and the ", 15},
    {336, 191, "PC speaker", 8},
    {24, 201, "on a ", 15},
    {64, 201, "640 x 480", 8},
    {136, 201, " screen, with its own rules, board and", 15},
    {24, 211, "tunes, in a window of its own.", 15},
};

TEST(AboutCard, CreditsCallItAGameInTheDosStyle) {
  prepare_screen(false);
  const Screen s = show_card(0, 0);
  for (const Expected& e : about_version_lines) {
    EXPECT_TRUE(text_shown(s, e.x, e.y - 4, TextFont::rom_8x8, e.text, e.color, 3)) << e.text;
  }
}

TEST(AboutCard, EveryLineInItsPlaceFontAndColour) {
  prepare_screen(false);
  const Screen s = show_card(0, 0);

  for (const Expected& e : about_lines) {
    EXPECT_TRUE(text_shown(s, e.x, e.y - 4, TextFont::rom_8x8, e.text, e.color, 3));
  }
  // The 44-character bonus line, x 24 to x 375, leaves the rest of its row empty.
  EXPECT_TRUE(plain(s, 376, 428, 480, 435, 3));

  // Grooves on rows 79/80, 222/223 and 365/366 (41/42 is the frame's).
  for (int y : {79, 222, 365}) {
    for (int x = 14; x <= 480; ++x) {
      ASSERT_EQ(s.at(x, y), 8) << x << ", " << y;
      ASSERT_EQ(s.at(x, y + 1), x == 14 ? 8 : 15) << x << ", " << y + 1;
    }
  }

  // The makers and rights lines: dark red, 8x14, centred on x 247 at y 54 and y 68.
  for (int top : {47, 61}) {
    int first = 999, last = -1;
    for (int y = top; y < top + 14; ++y) {
      for (int x = 16; x <= 480; ++x) {
        const int c = s.at(x, y);
        if (c == 3) continue;
        ASSERT_EQ(c, 4) << x << ", " << y;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    ASSERT_GE(last, 0) << "no line at " << top + 7;
    EXPECT_LE(std::abs((first + last) - 2 * 247), 8) << first << " to " << last;
  }
  for (int x = 16; x <= 480; ++x) {
    for (int y : {43, 44, 45, 46, 75, 76, 77, 78}) ASSERT_EQ(s.at(x, y), 3) << x << ", " << y;
  }

  // The credits: eleven 8x8 lines at the given rows, starting at x 24, white and dark grey.
  const int credit_rows[] = {91, 101, 111, 121, 141, 151, 161, 181, 191, 201, 211};
  bool row_has_white[11] = {};
  for (int y = 81; y <= 221; ++y) {
    for (int x = 16; x <= 480; ++x) {
      const int c = s.at(x, y);
      if (c == 3) continue;
      ASSERT_TRUE(c == 15 || c == 8) << x << ", " << y << " is " << c;
      ASSERT_GE(x, 24) << y;
      int line = -1;
      for (int i = 0; i < 11; ++i) {
        if (y >= credit_rows[i] - 4 && y <= credit_rows[i] + 3) line = i;
      }
      ASSERT_GE(line, 0) << "stray pixel at " << x << ", " << y;
      if (c == 15) row_has_white[line] = true;
    }
  }
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(row_has_white[i]) << "credits line " << i + 1;
}

// What the cards leave behind: screen_open_card wipes with the fill, the board's glyphs need the
// centred 8x16 font.
class CardKitState : public ::testing::TestWithParam<int> {};

TEST_P(CardKitState, LeavesThePlayDefaults) {
  const int card = GetParam();
  prepare_screen(false);
  fill_board_area();
  kit_set_fill(solid_fill, 9, Backing::opaque);
  screen_draw_card(static_cast<Card>(card), 0);
  EXPECT_EQ(kit_colour(), card == 0 ? 15 : 4);
  if (card == 2) {
    kit_rect(600, 470, 603, 473, RectStyle::filled);
    EXPECT_TRUE(plain(capture(), 600, 470, 603, 473, 3));
  }
  kit_set_colour(14);
  kit_move_to(300, 120);
  kit_out_text("H");
  const Screen s = capture();
  EXPECT_TRUE(text_shown(s, 296, 112, TextFont::rom_8x16, "H", 14));
}

INSTANTIATE_TEST_SUITE_P(AboutAndPostcard, CardKitState, ::testing::Values(0, 2));

// Card 1 hands its place to the hall of fame: the new entry's row is the white one.
class BestCard : public ::testing::TestWithParam<int> {};

TEST_P(BestCard, PassesItsPlaceOn) {
  const int place = GetParam();
  prepare_screen(false);
  for (int i = 0; i < 10; ++i) {
    hof.entries[i].score = 1000 - 100 * i;
    hof.entries[i].level = static_cast<int16_t>(10 - i);
    std::strcpy(hof.entries[i].name, "Tester");
  }
  fill_board_area();
  headless_key(50, 13);  // ends the name entry that a place starts
  screen_draw_card(Card::Best, place);
  const Screen s = capture();
  auto white_in_row = [&s](int row) {
    const int y = 104 + 25 * row;
    for (int j = y - 8; j <= y + 7; ++j) {
      for (int x = 34; x <= 470; ++x) {
        if (s.at(x, j) == 15) return true;
      }
    }
    return false;
  };
  EXPECT_EQ(white_in_row(7), place == 7);
  EXPECT_FALSE(white_in_row(6));
}

INSTANTIATE_TEST_SUITE_P(PlacesNoneAndSeven, BestCard, ::testing::Values(0, 7));

}  // namespace
