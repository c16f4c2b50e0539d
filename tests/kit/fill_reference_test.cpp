// Filled rectangles, blits and text against a plain pixel-by-pixel drawing of the same, over
// a screen of noise, with the changed flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/fonts/rom_fonts.h"
#include "kit/gfx.h"

namespace {

using Screen = std::vector<uint8_t>;

// The solid slot written as a pattern with every bit set, so that reference_rect can treat it like
// any other slot.
constexpr uint8_t solid_rows[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// One pattern per slot after the solid one: empty, full, single bits at both ends, halves
// and mixed rows, so that every column of an octet and every row of the pattern is tried.
constexpr uint8_t test_patterns[fill_slot_count - 1][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xF0, 0x0F, 0xF0, 0x0F, 0xC3, 0x3C, 0x00, 0xFF},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0x7E, 0xFE, 0x7F, 0x01, 0x80, 0xE7, 0x18, 0x99},
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},
    {0x6D, 0xB6, 0xDB, 0x49, 0x92, 0x24, 0x5A, 0xA5},
};

// The solid slot has no entry in test_patterns, which is why slot 1 is found at index 0. The slot
// must be below fill_slot_count, as there is no check here.
const uint8_t* slot_rows(int slot) {
  return slot == solid_fill ? solid_rows : test_patterns[slot - 1];
}

// Takes a snapshot, since the kit's pointer shows the live screen and would change with the next
// drawing call. Pixel (x, y) is at y * screen_width + x.
Screen framebuffer_copy() {
  const uint8_t* pixels = kit_framebuffer();
  return Screen(pixels, pixels + screen_width * screen_height);
}

// Every pixel a different-looking index, so that a write that should not happen shows.
void paint_noise(uint32_t seed) {
  Image noise;
  noise.x2 = screen_width - 1;
  noise.y2 = screen_height - 1;
  noise.pixels.resize(static_cast<size_t>(screen_width) * screen_height);
  for (uint8_t& pixel : noise.pixels) {
    // Unsigned arithmetic wraps by definition, so a given seed produces the same noise everywhere.
    // The top byte is used because the low bits of such a generator repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    pixel = static_cast<uint8_t>(seed >> 24);  // the high nibble is dropped on the way in
  }
  // A failed assertion leaves only this helper; the calling test carries on.
  ASSERT_TRUE(kit_blit_image(noise, 0, 0, 0, 0, screen_width - 1, screen_height - 1));
}

// One set of fill settings, handed both to the reference and to the kit so that the two draw with
// the same values.
struct Fill {
  int slot, colour, back;
  Backing backing;
};

// The filled rectangle as a pixel-by-pixel drawing sees it.
void reference_rect(Screen& screen, int x1, int y1, int x2, int y2, const Fill& fill) {
  const uint8_t* rows = slot_rows(fill.slot);
  // Corners may come in either order and both are included.
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
      // This has to come before the pattern lookup and the write: a negative y would make y % 8
      // negative and index before the table, and off-screen points have no place in the vector.
      if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) continue;
      const bool set = rows[y % 8] & (0x80 >> (x % 8));
      // A clear bit leaves the noise underneath, which the kit has to preserve exactly.
      if (!set && fill.backing == Backing::see_through) continue;
      screen[static_cast<size_t>(y * screen_width + x)] =
          static_cast<uint8_t>(set ? fill.colour : fill.back);
    }
  }
}

struct RectCase {
  int x1, y1, x2, y2;
};

// An octet is eight columns starting at a multiple of 8. Columns 8 to 63 are seven whole ones,
// while 3 to 27 begins at bit 3 of octet 0 and ends at bit 3 of octet 3.
const RectCase rect_cases[] = {
    {0, 0, 639, 479},         // the whole screen
    {8, 16, 63, 39},          // whole octets
    {3, 5, 27, 30},           // starting and ending inside octets
    {9, 1, 12, 1},            // within one octet, one row
    {7, 7, 8, 9},             // two pixels either side of an octet's edge
    {100, 200, 100, 200},     // one pixel
    {639, 0, 639, 479},       // the last column
    {0, 479, 639, 479},       // the last row
    {27, 30, 3, 5},           // corners the other way round
    {-20, -9, 13, 6},         // off the top left
    {630, 470, 900, 700},     // off the bottom right
    {-32768, 50, 32767, 52},  // far off both sides
    {-50, -50, -10, -10},     // entirely off the screen
    {650, 10, 700, 20},       // entirely off the right
    {10, 485, 20, 490},       // entirely below
};

std::string describe(const RectCase& rect, const Fill& fill) {
  return "rect " + std::to_string(rect.x1) + "," + std::to_string(rect.y1) + "-" +
         std::to_string(rect.x2) + "," + std::to_string(rect.y2) + " slot " +
         std::to_string(fill.slot) + " colour " + std::to_string(fill.colour) + " on " +
         std::to_string(fill.back) + (fill.backing == Backing::opaque ? " opaque" : " see-through");
}

// Returns a.size() when the screens are equal, which is what the callers compare with. Both must
// have the same size, because b is read as far as a reaches. Index 1290 would mean x = 1290 % 640
// = 10 and y = 1290 / 640 = 2.
size_t first_difference(const Screen& a, const Screen& b) {
  return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
}

class FillReference : public ::testing::Test {
 protected:
  // Runs before each test of the fixture and loads the kit with the same table that slot_rows
  // reads. If the two differed, the reference would draw other patterns than the kit.
  void SetUp() override {
    for (int slot = solid_fill + 1; slot < fill_slot_count; ++slot) {
      uint8_t rows[8];
      std::memcpy(rows, test_patterns[slot - 1], sizeof rows);
      ASSERT_TRUE(kit_define_fill_pattern(slot, rows));
    }
  }
};

TEST_F(FillReference, EveryPatternRectangleAndBackingDrawsWhatEachPixelWould) {
  // The pairs include colour 0 as foreground and as background, and one with both colours equal,
  // where an opaque fill hides its pattern.
  const struct { int colour, back; } colour_pairs[] = {{15, 0}, {0, 15}, {9, 9}, {4, 11}};
  uint32_t seed = 1;
  for (const RectCase& rect : rect_cases) {
    for (int slot = 0; slot < fill_slot_count; ++slot) {
      for (Backing backing : {Backing::opaque, Backing::see_through}) {
        // The seed rises by one per case and the backings alternate, so opaque cases take the
        // pairs at index 1 and 3, and see-through ones those at 2 and 0. Adding a loop level or a
        // third backing would change this mix.
        const auto pair = colour_pairs[seed % std::size(colour_pairs)];
        const Fill fill{slot, pair.colour, pair.back, backing};
        paint_noise(++seed);
        // The expected screen starts as a copy of the noise, so pixels outside the rectangle are
        // compared as well.
        Screen wanted = framebuffer_copy();
        reference_rect(wanted, rect.x1, rect.y1, rect.x2, rect.y2, fill);
        // Has to be worked out before the kit draws. It is false when the rectangle lies off the
        // screen, when a see-through pattern has no set bits, or when the noise already held the
        // right colours.
        const bool any_change = wanted != framebuffer_copy();

        ASSERT_TRUE(kit_set_back_colour(fill.back));
        ASSERT_TRUE(kit_set_fill(fill.slot, fill.colour, fill.backing));
        // The noise itself raised the flag. Clearing it here leaves only the rectangle to answer
        // for the result below.
        kit_take_changed();
        kit_rect(rect.x1, rect.y1, rect.x2, rect.y2, RectStyle::filled);
        const Screen drawn = framebuffer_copy();
        const size_t at = first_difference(drawn, wanted);
        ASSERT_EQ(at, drawn.size())
            << describe(rect, fill) << ": pixel " << at % screen_width << "," << at / screen_width;
        EXPECT_EQ(kit_take_changed(), any_change) << describe(rect, fill);
        // The second drawing finds its own pixels in place, so nothing differs and the flag must
        // stay down, whatever the first one did.
        kit_rect(rect.x1, rect.y1, rect.x2, rect.y2, RectStyle::filled);
        EXPECT_FALSE(kit_take_changed()) << "again: " << describe(rect, fill);
      }
    }
  }
}

TEST_F(FillReference, BlitsOfEveryWidthAndOffsetCopyEachPixelModuloSixteen) {
  Image image;
  image.x2 = 40;
  image.y2 = 5;
  // The image is 41 x 6. The values run over the whole byte range after the cast, so many have
  // high bits that the copy must drop.
  for (int i = 0; i < 41 * 6; ++i) image.pixels.push_back(static_cast<uint8_t>(i * 37 + i / 41));
  uint32_t seed = 7;
  // Starts lie off the left edge, on and between multiples of 8, and near the right edge. At -5,
  // widths up to 5 are wholly off the screen; at 630, widths from 11 up are cut.
  for (int left : {-5, 0, 3, 8, 611, 630}) {
    for (int columns = 1; columns <= 19; ++columns) {
      // Source offsets change with the width. The largest reach is column 3 + 19 and row 2 + 3,
      // inside the 41 x 6 image, so the reference only has to clip to the screen.
      const int sx = columns % 4, sy = columns % 3;
      paint_noise(++seed);
      Screen wanted = framebuffer_copy();
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < columns; ++x) {
          const int sx_at = sx + x, screen_x = left + x, screen_y = 100 + y;
          if (screen_x < 0 || screen_x >= screen_width) continue;
          // The screen keeps four bits per pixel value, so the reference masks the image byte with
          // 15 before comparing.
          wanted[static_cast<size_t>(screen_y * screen_width + screen_x)] =
              image.pixels[static_cast<size_t>((sy + y) * 41 + sx_at)] & 15;
        }
      }
      const bool any_change = wanted != framebuffer_copy();
      kit_take_changed();
      // The right edge is inclusive, hence the - 1, and rows 100 to 102 are the three that the
      // reference copied.
      ASSERT_TRUE(kit_blit_image(image, sx, sy, left, 100, left + columns - 1, 102));
      const Screen drawn = framebuffer_copy();
      const size_t at = first_difference(drawn, wanted);
      ASSERT_EQ(at, drawn.size()) << "blit at " << left << " of " << columns << ": pixel "
                                  << at % screen_width << "," << at / screen_width;
      EXPECT_EQ(kit_take_changed(), any_change);
      ASSERT_TRUE(kit_blit_image(image, sx, sy, left, 100, left + columns - 1, 102));
      EXPECT_FALSE(kit_take_changed()) << "again at " << left << " of " << columns;
    }
  }
}

// Every glyph table as rows of up to 16, so that one reference draws them all.
std::vector<uint8_t> glyph_rows(TextFont font, uint8_t byte) {
  switch (font) {
    case TextFont::rom_8x8:
      // The braces hold two pointers, which cannot become bytes, so the vector is built from the
      // range between them: 8 rows here, 14 or 16 for the other fonts.
      return {rom_font_8x8[byte], rom_font_8x8[byte] + 8};
    case TextFont::rom_8x14:
      return {rom_font_8x14[byte], rom_font_8x14[byte] + 14};
    case TextFont::rom_8x16:
      break;
  }
  return {rom_font_8x16[byte], rom_font_8x16[byte] + 16};
}

TEST(TextReference, EveryFontAndBackingOnAndOffTheEdgesDrawsWhatEachPixelWould) {
  // Seven characters, including codes below and above the ASCII letters. The space after \xDB also
  // ends the escape, which would otherwise take in any hex digits that followed.
  const char text[] = "Ab\x01\xDB g_";
  const int length = static_cast<int>(sizeof text - 1);
  // The text is 7 * 8 = 56 pixels wide, so from x = 600 it runs past the edge and from 632 only
  // the first glyph fits. At y = 470 the 8-row font fits, while the taller ones lose their last
  // rows.
  const std::pair<int, int> places[] = {{16, 32}, {3, 101},  {-3, 50},   {-20, 60},
                                        {600, 7}, {629, 90}, {632, 300}, {633, 200},
                                        {40, -5}, {50, 470}, {-4, 475},  {700, 20}};
  uint32_t seed = 40;
  for (TextFont font : {TextFont::rom_8x8, TextFont::rom_8x14, TextFont::rom_8x16}) {
    for (Backing backing : {Backing::opaque, Backing::see_through}) {
      for (auto [x, y] : places) {
        // Both colours follow from the seed and sometimes coincide: seed 40 gives 8 and 8, seed 41
        // gives 9 and 15.
        const int colour = static_cast<int>(seed % 16), back = static_cast<int>((seed * 7) % 16);
        paint_noise(++seed);
        Screen wanted = framebuffer_copy();
        for (int i = 0; i < length; ++i) {
          // Where char is signed, \xDB is negative; the cast turns it into index 219 instead of
          // one before the table.
          const std::vector<uint8_t> rows = glyph_rows(font, static_cast<uint8_t>(text[i]));
          for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            for (int column = 0; column < 8; ++column) {
              const int px = x + 8 * i + column, py = y + row;
              if (px < 0 || py < 0 || px >= screen_width || py >= screen_height) continue;
              const bool set = rows[static_cast<size_t>(row)] & (0x80 >> column);
              if (!set && backing == Backing::see_through) continue;
              wanted[static_cast<size_t>(py * screen_width + px)] =
                  static_cast<uint8_t>(set ? colour : back);
            }
          }
        }
        const bool any_change = wanted != framebuffer_copy();
        // With start alignment on both axes, (x, y) is the top left corner of the first glyph,
        // which is where the reference begins.
        kit_set_text_align(Align::start, Align::start);
        kit_select_font(font, backing);
        ASSERT_TRUE(kit_set_colour(colour));
        ASSERT_TRUE(kit_set_back_colour(back));
        // Comes after the noise and the settings, so that the flag read below reflects the text
        // alone.
        kit_take_changed();
        kit_out_text_at(x, y, text);
        const Screen drawn = framebuffer_copy();
        const size_t at = first_difference(drawn, wanted);
        ASSERT_EQ(at, drawn.size())
            << "text at " << x << "," << y << " font " << static_cast<int>(font) << ": pixel "
            << at % screen_width << "," << at / screen_width;
        EXPECT_EQ(kit_take_changed(), any_change);
        kit_out_text_at(x, y, text);
        EXPECT_FALSE(kit_take_changed()) << "again at " << x << "," << y;
      }
    }
  }
}

}  // namespace
