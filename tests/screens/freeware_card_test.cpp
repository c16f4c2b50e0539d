// The freeware note, the postcard and the stamp.
#include <gtest/gtest.h>

#include "card_test_support.h"
#include "kit/gfx.h"
#include "screens/cards.h"

namespace {

// The stamp's picture as it must appear: . left alone, B 6, G 2, b 1, W 15.
const char* const stamp[42] = {
    "................B........", "..............BBBB.......", ".............BBBBBG......",
    "...B........BBBGGGGG.....", "..BBB.......BBBGbbG......", "...BBB......BBBbbbG......",
    "....BBBBBB.BBBBGGB.......", ".....BBBBBBBBBBBBB.......", ".......BBBBBBbbBBBB......",
    "........BBBBBBBbbBBB.....", "........BBBBBBBBBBBBB....", "........GBGBBBGBGGBBB....",
    "........GGGBBBBGGBGB.....", ".........GBGBGBBGBB......", ".........BBBBBBBBBB......",
    "..........bBGGBbb..B.....", "........GGGGWGGBBBbBB....", ".........GGGBGBGBbbBB....",
    ".........GGGGGGGBBBBb....", "...........GGGGGBBBBBB...", "............GGGGGBBBB....",
    "..........G.WGGGGGBbB....", "............GGGGGBbB.....", "..........GGGGGbGBBBB....",
    ".........GGGGGGbbBBGbB...", ".........GGGGGGGBbGbGB...", "......GGGGGGGGGGGBBGBB...",
    "......GGGGGGbGGGGBGGGG...", "...G..GGGGGGGGbGGGGbbGG..", "....GGGGbGGbbGGbGbGGbGGB.",
    "....GGGGGGGGbGbGbGGGbGbGG", "...GGGGGGGBbGGbGbbbbGGGb.", "...GGGGGbGGBGbGbGGbGbGG..",
    "....GGGGGbbGbGGGGbbGbG...", "....GGGGbGGGbGbGGGbGbG...", "....GGGGbbGbGbbGbGbbG....",
    "....GGGGGGGbGGGGbbbG.....", "....GbGGGGGGbGbGGbG......", "....GGGGGGGGGGGGGG.......",
    "GG....GGbGWWG............", "GG..G.GGGG...............", ".......G.................",
};

int stamp_color(char c) {
  switch (c) {
    case 'B':
      return 6;
    case 'G':
      return 2;
    case 'b':
      return 1;
    case 'W':
      return 15;
    default:
      return -1;
  }
}

struct Expected {
  int x, y;  // left edge, vertical centre
  const char* text;
  int color;
};

// The note from x 29, its first line centred on y 64.
const Expected note[] = {
    {29, 64, "This program is ", 15},
    {157, 64, "Freeware", 8},
    {221, 64, " eg. you don't have to pay", 15},
    {29, 74, "anything for it as far as ", 15},
    {237, 74, "I", 8},
    {245, 74, ", ", 15},
    {261, 74, "the author", 8},
    {341, 74, ", am concerned.", 15},
    {29, 84,
     "That's nothing, nada, niente, nichts, rien.. ei mit\x84\x84"
     "n!",
     15},
    {29, 94, "I hereby give it to you for ", 15},
    {253, 94, "free", 8},
    {285, 94, ". Actually that's only", 15},
    {29, 104, "the \"", 15},
    {69, 104, "right to use", 8},
    {165, 104, "\", but you got the idea. Use it well.", 15},
    {29, 124, "Now ain't I a ", 15},
    {141, 124, "nice fellow", 4},
    {229, 124, " or what! ", 15},
    {309, 124, "Really", 4},
    {357, 124, " :-)", 15},
    {29, 144, "You are encouraged to ", 15},
    {205, 144, "distribute", 8},
    {285, 144, " this as much and wide", 15},
    {29, 154, "as possible and give it to all ", 15},
    {277, 154, "friends", 8},
    {333, 154, ", enemies and", 15},
    {29, 164, "every poor creature that can't run away fast enough.", 15},
    {29, 184, "Well, there is ", 15},
    {149, 184, "something", 8},
    {221, 184, " you could do for me.. Hmm..", 15},
    {29, 194, "Let's see, what could that be..", 15},
};

// The message from x 51, its first line centred on y 247.
const Expected message[] = {
    {51, 247, " Hi,", 15},
    {51, 262, " I hope you enjoyed", 15},
    {51, 272, "playing ", 15},
    {115, 272, "Skrandel", 8},
    {179, 272, " as", 15},
    {51, 282, "much as I did making it!", 15},
    {51, 297, "Anyway, I'd be most", 15},
    {51, 307, "grateful if you would", 15},
    {51, 317, "consider it good enough", 15},
    {51, 327, "to be worth sending me", 15},
    {51, 337, "an ", 15},
    {75, 337, "exotic postcard..", 8},
    {51, 352, "I'd really like to hear", 15},
    {51, 362, "I'm not wasting my time,", 15},
    {51, 372, "seriously :-)", 15},
    {51, 387, "Oh, and hear about ", 15},
    {203, 387, "you", 8},
    {227, 387, ",", 15},
    {51, 397, "too..", 15},
};

TEST(FreewareCard, TheNoteLineByLine) {
  prepare_screen(false);
  const Screen s = show_card(2, 0);
  for (const Expected& e : note)
    EXPECT_TRUE(text_shown(s, e.x, e.y - 4, TextFont::rom_8x8, e.text, e.color, 3));
  // The umlauts are the code page's 0x84, not plain letters.
  EXPECT_FALSE(text_shown(s, 29 + 8 * 51, 80, TextFont::rom_8x8, "a", 15, 3));
}

// Every pixel of the rectangle's outline: top and left in light, bottom and right in dark,
// the top-right and bottom-left corners light.
void expect_bevel(const Screen& s, int x1, int y1, int x2, int y2, int light, int dark) {
  for (int x = x1; x <= x2; ++x) {
    EXPECT_EQ(s.at(x, y1), light) << "top " << x << ", " << y1;
    EXPECT_EQ(s.at(x, y2), x == x1 ? light : dark) << "bottom " << x << ", " << y2;
  }
  for (int y = y1; y <= y2; ++y) {
    EXPECT_EQ(s.at(x1, y), light) << "left " << x1 << ", " << y;
    EXPECT_EQ(s.at(x2, y), y == y1 ? light : dark) << "right " << x2 << ", " << y;
  }
}

class Postcard : public ::testing::TestWithParam<bool> {};

TEST_P(Postcard, PaperAndEverythingOnIt) {
  const bool icons = GetParam();
  prepare_screen(icons);
  const Screen s = show_card(2, 0);

  // Paper (42, 218)-(452, 438) in a sunken edge, in a raised one at (41, 217)-(453, 439).
  expect_bevel(s, 41, 217, 453, 439, 15, 8);
  expect_bevel(s, 42, 218, 452, 438, 8, 15);
  for (const auto& p : {std::pair{43, 219}, {451, 437}, {300, 430}, {440, 300}, {440, 230}}) {
    EXPECT_EQ(s.at(p.first, p.second), 7) << p.first << ", " << p.second;
  }

  // The divider from (247, 246) to (247, 399).
  for (int y = 246; y <= 399; ++y) EXPECT_EQ(s.at(247, y), 8) << y;
  EXPECT_EQ(s.at(247, 245), 7);
  EXPECT_EQ(s.at(247, 400), 7);

  // "Skran" under it, and the Grindle's frame above that: a picture, or the paper.
  EXPECT_TRUE(text_shown(s, 223, 423, TextFont::rom_8x8, "Skran", 8, 7));
  expect_bevel(s, 238, 402, 256, 420, 15, 8);
  if (icons) {
    EXPECT_TRUE(picture_at(s, 239, 403, 0, 0));
  } else {
    EXPECT_TRUE(plain(s, 239, 403, 255, 419, 7));
  }

  // The stamp: raised and sunken edges around the light grey field (384, 233)-(428, 290),
  // the picture from (398, 237), the country name in dark grey at (389, 286).
  expect_bevel(s, 382, 231, 430, 292, 15, 8);
  expect_bevel(s, 383, 232, 429, 291, 8, 15);
  int country_pixels = 0;
  for (int y = 233; y <= 290; ++y) {
    for (int x = 384; x <= 428; ++x) {
      const int c = s.at(x, y);
      if (x >= 398 && x < 398 + 25 && y >= 237 && y < 237 + 42) {
        const int want = stamp_color(stamp[y - 237][x - 398]);
        ASSERT_EQ(c, want < 0 ? 3 : want) << "stamp picture at " << x << ", " << y;
      } else if (c != 3) {
        ASSERT_EQ(c, 8) << x << ", " << y;
        ASSERT_TRUE(y >= 282 && y <= 289 && x >= 389) << x << ", " << y;
        ++country_pixels;
      }
    }
  }
  EXPECT_GT(country_pixels, 0);

  // Five underlines from x 258 to x 428, each with its text 7 pixels above.
  for (int v : {316, 336, 356, 376, 396}) {
    for (int x = 258; x <= 428; ++x) EXPECT_EQ(s.at(x, v), 8) << x << ", " << v;
    EXPECT_EQ(s.at(257, v), 7) << v;
    EXPECT_EQ(s.at(429, v), 7) << v;
  }
  EXPECT_TRUE(text_shown(s, 263, 305, TextFont::rom_8x8, "Skrandel 1.3", 8, 7));
  for (const auto& [v, x0] : {std::pair{336, 276}, {356, 263}, {376, 263}, {396, 263}}) {
    int ink = 0;
    for (int y = v - 11; y <= v - 4; ++y) {
      for (int x = 248; x <= 451; ++x) {
        const int c = s.at(x, y);
        if (c == 7 || (v == 336 && x >= 259 && x <= 269)) continue;
        ASSERT_EQ(c, 8) << x << ", " << y;
        ASSERT_TRUE(x >= x0 && x <= 428) << x << ", " << y;
        ++ink;
      }
    }
    EXPECT_GT(ink, 0) << "address line over " << v;
  }

  // The handwritten mark at (259, 326).
  const char* const mark[6] = {".XX...X....", "X.....X....", "X....X..XX.",
                               ".XX..X.X..X", "....X..X..X", "....X...XX."};
  for (int j = 0; j < 6; ++j) {
    for (int i = 0; i < 11; ++i) {
      EXPECT_EQ(s.at(259 + i, 326 + j), mark[j][i] == 'X' ? 8 : 7) << i << ", " << j;
    }
  }

  // The monogram: dark grey inside its 25 x 9 box at (235, 231), paper all around it.
  int monogram_pixels = 0;
  for (int y = 220; y <= 245; ++y) {
    for (int x = 215; x <= 280; ++x) {
      const bool in_box = x >= 235 && x <= 259 && y >= 231 && y <= 239;
      const int c = s.at(x, y);
      if (in_box && c == 8) {
        ++monogram_pixels;
      } else {
        ASSERT_EQ(c, 7) << x << ", " << y;
      }
    }
  }
  EXPECT_GT(monogram_pixels, 20);

  // Place and date in dark red at (51, 232), clear of the monogram (checked above); the
  // signature at (51, 417), clear of the Grindle's frame (its edge is checked above).
  for (const auto& [y0, x_max] : {std::pair{232, 234}, {417, 237}}) {
    int ink = 0;
    for (int y = y0 - 4; y <= y0 + 3; ++y) {
      for (int x = 43; x <= x_max; ++x) {
        const int c = s.at(x, y);
        if (c == 7) continue;
        ASSERT_EQ(c, 4) << x << ", " << y;
        ASSERT_GE(x, 51) << y;
        ++ink;
      }
    }
    EXPECT_GT(ink, 0) << y0;
  }

  for (const Expected& e : message) {
    EXPECT_TRUE(text_shown(s, e.x, e.y - 4, TextFont::rom_8x8, e.text, e.color, 7));
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutIcons, Postcard, ::testing::Bool());

// Only the picture's own pixels are drawn; the rest keeps whatever lies beneath.
TEST(StampPicture, PixelForPixelOverAnyBackground) {
  prepare_screen(false);
  kit_set_fill(solid_fill, 0, Backing::opaque);
  kit_rect(100, 100, 140, 160, RectStyle::filled);
  screen_draw_stamp_picture(107, 103);
  const Screen s = capture();
  for (int y = 100; y <= 160; ++y) {
    for (int x = 100; x <= 140; ++x) {
      const bool inside = x >= 107 && x < 107 + 25 && y >= 103 && y < 103 + 42;
      const int want = inside ? stamp_color(stamp[y - 103][x - 107]) : -1;
      ASSERT_EQ(s.at(x, y), want < 0 ? 0 : want) << x << ", " << y;
    }
  }
}

}  // namespace
