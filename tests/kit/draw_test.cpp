// Lines, rectangles, fills and blits, pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "kit/gfx.h"
#include "kit_test_util.h"

namespace {

// End points in the order they go to kit_line. They are not sorted, so x1 may exceed x2 and y1 may
// exceed y2.
struct LineCase {
  int x1, y1, x2, y2;
};

TEST(KitLine, IncludesBothEndsAndOnePixelPerStep) {
  const LineCase cases[] = {{10, 10, 30, 10}, {30, 12, 10, 12}, {5, 5, 5, 40},
                            {7, 40, 7, 5},    {0, 0, 20, 20},   {40, 0, 20, 20},
                            {50, 50, 57, 81}, {90, 3, 60, 12},  {100, 100, 100, 100}};
  for (const LineCase& line : cases) {
    std::vector<uint8_t> none(static_cast<size_t>(screen_width) * screen_height, 0);
    kit_set_fill(solid_fill, 0, Backing::opaque);
    // The corners are inclusive, so this paints the whole 640 x 480 screen with colour 0. Without
    // it the line of the previous case would add to the count and stretch the box checked below.
    kit_rect(0, 0, 639, 479, RectStyle::filled);
    kit_set_colour(9);
    kit_line(line.x1, line.y1, line.x2, line.y2);
    SCOPED_TRACE(::testing::Message()
                 << line.x1 << "," << line.y1 << " to " << line.x2 << "," << line.y2);
    EXPECT_EQ(px(line.x1, line.y1), 9);
    EXPECT_EQ(px(line.x2, line.y2), 9);
    const int steps = std::max(std::abs(line.x2 - line.x1), std::abs(line.y2 - line.y1));
    // The longer axis takes one pixel per step, plus one for the starting point. From (50, 50) to
    // (57, 81) the distances are 7 and 31, so 32 pixels are expected; the line from (100, 100) to
    // itself has 0 steps and 1 pixel.
    EXPECT_EQ(count_color(9), steps + 1);
    EXPECT_EQ(drawn_box(), (Box{std::min(line.x1, line.x2), std::min(line.y1, line.y2),
                                std::max(line.x1, line.x2), std::max(line.y1, line.y2)}));
  }
}

TEST(KitLine, LineToMovesThePositionAndLineDoesNot) {
  kit_move_to(10, 20);
  kit_line(0, 0, 5, 5);
  EXPECT_EQ(kit_current_x(), 10);
  EXPECT_EQ(kit_current_y(), 20);
  kit_set_colour(3);
  kit_line_to(10, 30);
  EXPECT_EQ(kit_current_x(), 10);
  EXPECT_EQ(kit_current_y(), 30);
  // The line runs from the position set by kit_move_to, which kit_line left at (10, 20), down to
  // the new end. Both ends are painted.
  for (int y = 20; y <= 30; ++y) EXPECT_EQ(px(10, y), 3) << y;
  // The offset applies to where kit_line_to ended: 10 - 4 = 6 and 30 + 6 = 36.
  kit_move_by(-4, 6);
  EXPECT_EQ(kit_current_x(), 6);
  EXPECT_EQ(kit_current_y(), 36);
}

// The mask is read from its top bit, one bit per pixel, and starts again after 16. The first bit
// belongs to the first point given, even when the line runs right to left, so swapping the ends
// can change which pixels are drawn.
TEST(KitLine, StyleMaskCountsFromTheFirstPoint) {
  struct StyleCase {
    uint16_t mask;
    int x1, x2;
  };
  const StyleCase cases[] = {{0x5555, 10, 50},   {0x5555, 50, 10}, {0xF00F, 3, 70},
                             {0x8000, 100, 140}, {0xFFFF, 0, 39},  {0x0000, 0, 39}};
  for (const StyleCase& style : cases) {
    kit_set_fill(solid_fill, 0, Backing::opaque);
    kit_rect(0, 0, 639, 479, RectStyle::filled);
    kit_set_colour(12);
    kit_set_line_style(style.mask, LineWidth::thin);
    kit_line(style.x1, 7, style.x2, 7);
    const int direction = style.x1 < style.x2 ? 1 : -1;
    const int length = std::abs(style.x2 - style.x1) + 1;
    for (int k = 0; k < length; ++k) {
      // Pixel k uses bit 15 - k % 16. With 0x8000 from 100 to 140, only k = 0, 16 and 32 are set,
      // which are x = 100, 116 and 132. With 0x5555 the top bit is clear, so the first point
      // itself stays blank.
      const bool wanted = style.mask & (1 << (15 - k % 16));
      EXPECT_EQ(px(style.x1 + direction * k, 7), wanted ? 12 : 0)
          << "mask " << std::hex << style.mask << std::dec << " pixel " << k;
    }
    // The loop above looks only at the line's own pixels; this total also catches stray ones
    // elsewhere. For 0xF00F from 3 to 70 there are 68 pixels: four full rounds of 8 drawn, then 4
    // more, makes 36.
    EXPECT_EQ(count_color(12), [&] {
      int drawn = 0;
      for (int k = 0; k < length; ++k) drawn += (style.mask >> (15 - k % 16)) & 1;
      return drawn;
    }());
  }
}

TEST(KitLine, DiagonalStyleAndClippedEnds) {
  kit_set_colour(4);
  kit_set_line_style(0xAAAA, LineWidth::thin);
  // Clipping must not restart the mask: the 20 pixels off the screen still use up bits. 0xAAAA
  // draws even k, and (478, 478) is k = 498 while (479, 479) is k = 499. The visible diagonal has
  // 480 pixels, hence 240 drawn.
  kit_line(-20, -20, 700, 700);  // k = 20 lands on (0, 0)
  EXPECT_EQ(px(0, 0), 4);
  EXPECT_EQ(px(1, 1), 0);
  EXPECT_EQ(px(478, 478), 4);
  EXPECT_EQ(px(479, 479), 0);
  EXPECT_EQ(count_color(4), 240);
  kit_line(-32768, 5, 32767, 5);  // far outside both ways: only the visible row is drawn
  // Only one of two neighbours is set under this mask, so the values are combined with OR and the
  // check passes whichever of the two it is.
  EXPECT_EQ(px(639, 5) | px(638, 5), 4);
}

TEST(KitLine, ThickLinesAddANeighbourEachSide) {
  kit_set_colour(2);
  kit_set_line_style(0xFFFF, LineWidth::thick);
  kit_line(10, 10, 20, 12);  // mostly across: the neighbours above and below
  kit_line(50, 10, 52, 30);  // mostly down: the neighbours left and right
  // AND gives 2 only if bit 1 is set in all three values, so a single missing neighbour fails the
  // check.
  EXPECT_EQ(px(10, 9) & px(10, 11) & px(20, 13), 2);
  EXPECT_EQ(px(49, 10) & px(51, 10) & px(53, 30), 2);
  // A step paints three pixels across the line's main direction. The first line has 11 steps and
  // the second 21, giving 33 + 63 = 96; the two do not overlap, so the sums can be added.
  EXPECT_EQ(count_color(2), 3 * 11 + 3 * 21);
}

TEST(KitRect, CornersIncludedInEveryMode) {
  kit_set_fill(solid_fill, 6, Backing::opaque);
  kit_set_colour(14);
  kit_rect(10, 20, 13, 22, RectStyle::filled);  // filled, no outline
  EXPECT_EQ(drawn_box(), (Box{10, 20, 13, 22}));
  // Columns 10 to 13 and rows 20 to 22 are 4 x 3 = 12 pixels.
  EXPECT_EQ(count_color(6), 12);
  EXPECT_EQ(count_color(14), 0);

  kit_rect(113, 122, 110, 120, RectStyle::outline);  // corners in any order; outline only
  // The four corners must carry the outline colour, while (111, 121) is an inner pixel that must
  // stay 0. It is the only probe with x = 111, which is how the expected value is chosen.
  for (auto [x, y] : {std::pair{110, 120}, {113, 120}, {110, 122}, {113, 122}, {111, 121}})
    EXPECT_EQ(px(x, y), x == 111 ? 0 : 14) << x << "," << y;
  // Of the 4 x 3 pixels, the two inner ones stay empty, which leaves 10. The count has to come
  // before the next rectangle, which uses the same outline colour.
  EXPECT_EQ(count_color(14), 10);

  kit_rect(200, 200, 204, 204, RectStyle::filled_and_outlined);  // fill and outline
  EXPECT_EQ(px(202, 202), 6);
  EXPECT_EQ(px(200, 204), 14);
  EXPECT_EQ(px(204, 200), 14);
  EXPECT_EQ(px(205, 205), 0);
}

TEST(KitRect, ClippedToTheScreen) {
  kit_set_fill(solid_fill, 5, Backing::opaque);
  kit_rect(-10, -10, 2, 3, RectStyle::filled);
  EXPECT_EQ(drawn_box(), (Box{0, 0, 2, 3}));
  kit_rect(630, 470, 32767, 32767, RectStyle::filled);
  EXPECT_EQ(px(639, 479), 5);
  // The first rectangle keeps columns 0 to 2 and rows 0 to 3, which is 12 pixels. The second keeps
  // 10 columns and 10 rows in the far corner, which is 100.
  EXPECT_EQ(count_color(5), 12 + 100);
  kit_rect(-32768, -32768, 32767, 32767, RectStyle::filled);
  EXPECT_EQ(count_color(5), screen_width * screen_height);
}

// A pattern repeats from the screen's origin, not from the rectangle's corner, so two separate
// rectangles show parts of one continuous pattern.
TEST(KitFill, PatternAnchoredToTheScreen) {
  const uint8_t pattern[8] = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x01};
  ASSERT_TRUE(kit_define_fill_pattern(11, pattern));
  kit_set_back_colour(2);
  kit_set_fill(11, 9, Backing::opaque);
  kit_rect(3, 5, 27, 30, RectStyle::filled);        // starts mid-byte and mid-pattern
  kit_rect(101, 203, 120, 215, RectStyle::filled);  // somewhere else altogether
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 130; ++x) {
      const bool inside = (x >= 3 && x <= 27 && y >= 5 && y <= 30) ||
                          (x >= 101 && x <= 120 && y >= 203 && y <= 215);
      // Row y % 8 picks the byte and the top bit is the leftmost column. At (3, 5) the byte is
      // 0x0F and the bit 0x10 is clear, giving back colour 2; at (4, 5) the bit 0x08 is set,
      // giving 9.
      const bool set = pattern[y % 8] & (0x80 >> (x % 8));
      EXPECT_EQ(px(x, y), !inside ? 0 : set ? 9 : 2) << x << "," << y;
    }
  }
}

TEST(KitFill, TransparentFillKeepsClearPixels) {
  const uint8_t stripes[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
  kit_define_fill_pattern(4, stripes);
  kit_set_fill(solid_fill, 7, Backing::opaque);
  // A base of 7 lies under both later fills. It differs from the pattern's 12 and the back colour
  // 1, so the three outcomes can be told apart.
  kit_rect(0, 0, 15, 3, RectStyle::filled);
  kit_set_back_colour(1);
  kit_set_fill(4, 12, Backing::see_through);
  kit_rect(0, 0, 15, 1, RectStyle::filled);
  kit_set_fill(4, 12, Backing::opaque);
  kit_rect(0, 2, 15, 3, RectStyle::filled);
  for (int x = 0; x < 16; ++x) {
    const bool set = x % 8 < 4;
    EXPECT_EQ(px(x, 0), set ? 12 : 7) << x;  // transparent: the grey shows through
    EXPECT_EQ(px(x, 2), set ? 12 : 1) << x;  // opaque: the back colour
  }
  EXPECT_FALSE(kit_define_fill_pattern(solid_fill, stripes));  // slot 0 stays solid
  // Slot 11 is accepted in the pattern test above, so 12 is the first slot number beyond the end.
  EXPECT_FALSE(kit_define_fill_pattern(12, stripes));
  EXPECT_FALSE(kit_set_fill(12, 1, Backing::opaque));
}

TEST(KitState, RejectsValuesOutOfRangeAndKeepsTheOld) {
  kit_set_colour(3);
  // Colours run from 0 to 15. A refused call returns false and leaves the current colour as it
  // was.
  EXPECT_FALSE(kit_set_colour(16));
  EXPECT_FALSE(kit_set_colour(-1));
  EXPECT_EQ(kit_colour(), 3);
  EXPECT_FALSE(kit_set_back_colour(16));
}

TEST(KitPalette, EntriesAndTheChangedFlag) {
  // kit_take_changed reports the flag and clears it in one go. This first call discards whatever
  // earlier drawing left behind, so that the next result starts from a known state.
  kit_take_changed();
  EXPECT_FALSE(kit_take_changed());
  ASSERT_TRUE(kit_set_palette_entry(9, 1, 2, 63));
  EXPECT_TRUE(kit_take_changed());
  EXPECT_FALSE(kit_take_changed());
  int r = -1, g = -1, b = -1;
  ASSERT_TRUE(kit_get_palette_entry(9, r, g, b));
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{1, 2, 63}));
  EXPECT_EQ(kit_palette()[9][2], 63);
  kit_set_palette_entry(9, 1, 2, 63);  // no change, nothing to present
  EXPECT_FALSE(kit_take_changed());
  // Entries run from 0 to 15 and components from 0 to 63. A refused call must not raise the flag
  // either, which the check after these three confirms.
  EXPECT_FALSE(kit_set_palette_entry(16, 0, 0, 0));
  EXPECT_FALSE(kit_set_palette_entry(1, 64, 0, 0));
  EXPECT_FALSE(kit_set_palette_entry(1, 0, -1, 0));
  EXPECT_FALSE(kit_take_changed());

  kit_set_colour(5);
  kit_line(3, 3, 3, 3);
  EXPECT_TRUE(kit_take_changed());
  // The flag follows real differences in the pixels, not drawing calls: painting the same colour
  // over the same point leaves it down.
  kit_line(3, 3, 3, 3);
  EXPECT_FALSE(kit_take_changed());
}

// The bounds are inclusive, so x2 is width - 1. Pixel values cycle through 1 to 15 and are never
// 0, so a copied pixel can be told from a cleared screen.
Image numbered_image(int width, int height) {
  Image image;
  image.x2 = width - 1;
  image.y2 = height - 1;
  for (int i = 0; i < width * height; ++i) image.pixels.push_back(static_cast<uint8_t>(1 + i % 15));
  return image;
}

TEST(KitBlit, ClippedToImageAndScreen) {
  const Image image = numbered_image(13, 9);
  struct BlitCase {
    int sx, sy, x1, y1, x2, y2;
  };
  const BlitCase cases[] = {
      {0, 0, 100, 100, 112, 108},    // the whole picture
      {2, 3, 50, 60, 54, 61},        // a part of it
      {0, 0, 100, 100, 200, 200},    // larger than the image: only the image
      {5, 5, -3, -2, 10, 10},        // off the top left of the screen
      {0, 0, 634, 475, 660, 490},    // off the bottom right
      {-4, -2, 20, 20, 40, 40},      // starting outside the image
      {13, 0, 20, 20, 40, 40},       // nothing of the image left
      {0, 0, 20, 20, 19, 40},        // empty rectangle
      {0, 0, -100, -100, -50, -50},  // entirely off the screen
  };
  for (const BlitCase& blit : cases) {
    kit_set_fill(solid_fill, 0, Backing::opaque);
    kit_rect(0, 0, 639, 479, RectStyle::filled);
    // A blit with nothing left to show still succeeds, as the empty and off-screen cases require.
    ASSERT_TRUE(kit_blit_image(image, blit.sx, blit.sy, blit.x1, blit.y1, blit.x2, blit.y2));
    for (int y = 0; y < screen_height; ++y) {
      for (int x = 0; x < screen_width; ++x) {
        // Source position follows from the distance to the unclipped corner. For {5, 5, -3, -2,
        // 10, 10} screen pixel (0, 0) shows image pixel (8, 7), so columns 0 to 4 and rows 0 and 1
        // are all that is visible.
        const int ix = blit.sx + x - blit.x1, iy = blit.sy + y - blit.y1;
        const bool shown = x >= blit.x1 && x <= blit.x2 && y >= blit.y1 && y <= blit.y2 &&
                           ix >= 0 && ix < 13 && iy >= 0 && iy < 9;
        const int wanted = shown ? image.pixels[static_cast<size_t>(iy * 13 + ix)] : 0;
        if (px(x, y) != wanted) {
          ADD_FAILURE() << "blit " << blit.sx << "," << blit.sy << " to " << blit.x1 << ","
                        << blit.y1 << "-" << blit.x2 << "," << blit.y2 << ": pixel " << x << ","
                        << y << " is " << int{px(x, y)} << ", wanted " << wanted;
          // Stopping at the first wrong pixel keeps one bad blit from reporting thousands of
          // failures.
          return;
        }
      }
    }
  }
}

TEST(KitBlit, RefusesAnImageWithoutPixels) {
  Image empty;
  EXPECT_FALSE(kit_blit_image(empty, 0, 0, 0, 0, 10, 10));
  Image lying = numbered_image(4, 4);
  // The bounds now claim 21 x 4 = 84 pixels while the vector holds 16.
  lying.x2 = 20;  // bounds that the pixels do not fill
  EXPECT_FALSE(kit_blit_image(lying, 0, 0, 0, 0, 10, 10));
  // Refused blits draw nothing. The count also relies on the test beginning with a screen of
  // colour 0.
  EXPECT_EQ(count_color(0), screen_width * screen_height);
}

// An int API takes what 16 bits could not hold; it must neither overflow nor draw for ever.
TEST(KitState, CoordinatesBeyondSixteenBitsAreFarOffTheScreen) {
  constexpr int low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
  kit_set_fill(solid_fill, 5, Backing::opaque);
  kit_rect(low, low, high, high, RectStyle::filled);
  EXPECT_EQ(count_color(5), screen_width * screen_height);
  kit_set_colour(9);
  kit_line(low, 7, high, 7);
  EXPECT_EQ(count_color(9), screen_width);
  kit_move_to(high, low);
  kit_move_by(high, low);
  // Positions are held to the 16-bit range. Adding the extreme again leaves them at its ends
  // instead of wrapping round.
  EXPECT_EQ(kit_current_x(), 32767);
  EXPECT_EQ(kit_current_y(), -32768);
  const Image image = numbered_image(4, 4);
  // Both blits have a valid image but no image pixel that lands on the screen. They return true,
  // and the line of 9s drawn above must keep its full width.
  EXPECT_TRUE(kit_blit_image(image, low, low, high, high, high, high));
  EXPECT_TRUE(kit_blit_image(image, high, high, low, low, 10, 10));
  EXPECT_EQ(count_color(9), screen_width);
}

}  // namespace
