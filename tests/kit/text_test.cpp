// ROM-font text: placement for every justification and font, opaque and transparent glyphs,
// the font tables themselves and the code page 437 mapping.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/cp437.h"
#include "kit/fonts/rom_fonts.h"
#include "kit/gfx.h"
#include "kit_test_util.h"

namespace {

// Ties a font to its cell height in rows. Every cell is 8 pixels wide, so only the height varies.
struct FontCase {
  TextFont font;
  int height;
};
constexpr FontCase fonts[] = {
    {TextFont::rom_8x14, 14}, {TextFont::rom_8x8, 8}, {TextFont::rom_8x16, 16}};

TEST(KitText, PlacementForEveryJustificationAndFont) {
  for (const FontCase& font : fonts) {
    for (Align horizontal : {Align::start, Align::centre, Align::past_end}) {
      for (Align vertical : {Align::start, Align::centre, Align::past_end}) {
        // Back to colour 0 each round: drawn_box() skips only that colour, so text left from the
        // round before would widen the box.
        kit_set_fill(solid_fill, 0, Backing::opaque);
        kit_rect(0, 0, 639, 479, RectStyle::filled);
        kit_select_font(font.font, Backing::opaque);  // opaque: the whole cell shows
        // Any colour but 0 will do: with 0 the cell's background would not count as drawn and the
        // box would shrink to the strokes.
        kit_set_back_colour(1);
        kit_set_colour(15);
        kit_set_text_align(horizontal, vertical);
        kit_move_to(300, 200);
        kit_out_text("Abc");
        // Three characters of 8 pixels make 24, so the left edge is 300, 288 or 276.
        const int left = horizontal == Align::start    ? 300
                         : horizontal == Align::centre ? 300 - 12
                                                       : 300 - 24;
        // Centring takes off half the cell height: for the 14-row font 200 - 7 = 193, giving rows
        // 193 to 206.
        const int top = vertical == Align::start    ? 200
                        : vertical == Align::centre ? 200 - font.height / 2
                                                    : 200 - font.height;
        SCOPED_TRACE(::testing::Message()
                     << "font height " << font.height << " justification "
                     << static_cast<int>(horizontal) << "," << static_cast<int>(vertical));
        EXPECT_EQ(drawn_box(), (Box{left, top, left + 23, top + font.height - 1}));
        // The position ends at the right edge of the text whatever the justification: past_end
        // starts at 276 and comes back to 300. The y stays as set, even where the text was moved
        // up.
        EXPECT_EQ(kit_current_x(), left + 24);
        EXPECT_EQ(kit_current_y(), 200);
      }
    }
  }
}

TEST(KitText, CentredRowsOfEachFont) {
  // The rows the design names for vertical centring at y = 100.
  const std::pair<TextFont, std::pair<int, int>> rows[] = {{TextFont::rom_8x16, {92, 107}},
                                                           {TextFont::rom_8x14, {93, 106}},
                                                           {TextFont::rom_8x8, {96, 103}}};
  for (auto [font, span] : rows) {
    kit_set_fill(solid_fill, 0, Backing::opaque);
    kit_rect(0, 0, 639, 479, RectStyle::filled);
    kit_select_font(font, Backing::opaque);
    kit_set_back_colour(2);
    kit_set_text_align(Align::centre, Align::centre);
    kit_move_to(100, 100);
    kit_out_text("x");
    // One cell centred on x = 100 covers columns 96 to 103, in every font.
    EXPECT_EQ(drawn_box(), (Box{96, span.first, 103, span.second}))
        << "font " << static_cast<int>(font);
  }
}

// One byte a row from the top, the highest bit being the leftmost pixel: 0x10 in row 2 lights
// column 3 alone.
const uint8_t vga_a_rows[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};

TEST(KitText, OpaqueAndTransparentGlyphPixels) {
  for (bool transparent : {false, true}) {
    // A fill that is neither the text colour 14 nor the back colour 1, so a pixel left alone can
    // be told from one painted.
    kit_set_fill(solid_fill, 5, Backing::opaque);
    kit_rect(0, 0, 639, 479, RectStyle::filled);
    kit_select_font(TextFont::rom_8x16, transparent ? Backing::see_through : Backing::opaque);
    kit_set_text_align(Align::start, Align::start);
    kit_set_colour(14);
    kit_set_back_colour(1);
    kit_move_to(40, 30);
    kit_out_text("A");
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 8; ++column) {
        const bool set = vga_a_rows[row] & (0x80 >> column);
        EXPECT_EQ(px(40 + column, 30 + row), set           ? 14
                                             : transparent ? 5
                                                           : 1)
            << "transparent " << transparent << " row " << row << " column " << column;
      }
    }
    // The first pixel right of the cell (40 + 8) and the first below it (30 + 16) keep the fill in
    // both modes.
    EXPECT_EQ(px(48, 30), 5);
    EXPECT_EQ(px(40, 46), 5);
  }
}

TEST(KitText, OutTextAdvancesAndStopsAt127Characters) {
  kit_select_font(TextFont::rom_8x8, Backing::see_through);
  kit_set_text_align(Align::start, Align::start);
  kit_set_colour(10);
  kit_move_to(5, 50);
  kit_out_text("ab");
  kit_out_text("cd");  // continues where the first text ended
  EXPECT_EQ(kit_current_x(), 5 + 32);
  kit_set_fill(solid_fill, 0, Backing::opaque);
  kit_rect(0, 0, 639, 479, RectStyle::filled);

  // Starting at -400 puts the end of 127 characters on the screen: -400 + 1016 = 616, so the last
  // column is 615. All 200 would run past the right edge and hide where the text stopped.
  const std::string long_text(200, '\xDB');  // full blocks: every pixel of the cell is set
  kit_move_to(-400, 300);
  kit_out_text(long_text.c_str());
  EXPECT_EQ(kit_current_x(), -400 + 8 * 127);
  EXPECT_EQ(drawn_box(), (Box{0, 300, -400 + 8 * 127 - 1, 307}));

  kit_set_text_align(Align::centre,
                     Align::start);  // centred: x ends at the left edge plus the width, x + 4n
  // Four characters are 32 wide: the text starts at 304 and ends at 336, not back at 320.
  kit_move_to(320, 0);
  kit_out_text("four");
  EXPECT_EQ(kit_current_x(), 320 + 16);
  // An empty text has no width, so even centred it leaves the position where it was.
  kit_move_to(320, 0);
  kit_out_text("");
  EXPECT_EQ(kit_current_x(), 320);
}

TEST(KitText, ClippedAtTheScreenEdges) {
  kit_select_font(TextFont::rom_8x16, Backing::opaque);
  kit_set_back_colour(3);
  kit_set_text_align(Align::centre, Align::centre);
  kit_move_to(0, 0);
  kit_out_text("ab");  // a quarter of the cells lies on the screen
  // The 16 x 16 text spans -8 to 7 both ways, leaving 8 x 8 pixels in view. Nothing is cleared
  // first, so this counts on a screen that starts out all colour 0.
  EXPECT_EQ(drawn_box(), (Box{0, 0, 7, 7}));
  kit_move_to(639, 479);
  kit_out_text("ab");
  // A single pixel is checked because the first text is still on the screen and would stretch the
  // box. This corner is column 0, row 8 of the "b" cell, where the back colour shows.
  EXPECT_EQ(px(639, 479), 3);
}

TEST(KitFonts, KnownGlyphs) {
  // The same rows serve the drawing test above, so a wrong table and wrong drawing can be told
  // apart.
  for (int row = 0; row < 16; ++row) EXPECT_EQ(rom_font_8x16['A'][row], vga_a_rows[row]) << row;
  auto blank = [](const uint8_t* rows, int height) {
    for (int row = 0; row < height; ++row) {
      if (rows[row]) return false;
    }
    return true;
  };
  auto has_row = [](const uint8_t* rows, int height, uint8_t value) {
    for (int row = 0; row < height; ++row) {
      if (rows[row] == value) return true;
    }
    return false;
  };
  // Taken as flat byte pointers, since the three tables have rows of different lengths; glyph n
  // then starts at n * height.
  const std::pair<const uint8_t*, int> tables[] = {
      {&rom_font_8x8[0][0], 8}, {&rom_font_8x14[0][0], 14}, {&rom_font_8x16[0][0], 16}};
  for (auto [table, height] : tables) {
    auto glyph = [&](int byte) { return table + byte * height; };
    SCOPED_TRACE(height);
    EXPECT_TRUE(blank(glyph(0x00), height));
    EXPECT_TRUE(blank(glyph(' '), height));
    EXPECT_FALSE(blank(glyph(0x84), height));  // a-umlaut
    EXPECT_FALSE(blank(glyph('e'), height));
    // All eight bits set, so neighbouring cells join into an unbroken line; the vertical line's
    // 0x18 is the middle two columns.
    EXPECT_TRUE(has_row(glyph(0xC4), height, 0xFF));  // horizontal box line
    EXPECT_TRUE(has_row(glyph(0xB3), height, 0x18));  // vertical box line
    EXPECT_FALSE(has_row(glyph(0xB3), height, 0xFF));
    for (int row = 0; row < height; ++row) EXPECT_EQ(glyph(0xDB)[row], 0xFF);  // full block
    // a-umlaut is an a with dots: below its top rows it matches the plain a.
    int differing = 0;
    for (int row = 0; row < height; ++row) differing += glyph(0x84)[row] != glyph('a')[row];
    // At least one row must differ, or the dots would be missing; more than three would mean a
    // different letter shape.
    EXPECT_GE(differing, 1);
    EXPECT_LE(differing, 3);
  }
}

// Reads in binary so that line ends compare as they are stored. A file that cannot be opened gives
// an empty string.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The committed tables are what the tool makes of the console fonts, where they are installed.
TEST(KitFonts, CommittedTablesMatchTheTool) {
  // The directory macros must be string literals, as they are joined to the path at compile time.
  const std::filesystem::path tool = SKRANDEL_BINARY_DIR "/skrandel-font-tables";
  if (!std::filesystem::exists(tool) ||
      !std::filesystem::exists("/usr/share/consolefonts/Uni2-VGA16.psf.gz")) {
    GTEST_SKIP() << "needs the tool and the console fonts";
  }
  const std::filesystem::path out = std::filesystem::path(::testing::TempDir()) / "kit_rom_fonts.h";
  const std::string command = tool.string() + " " + out.string() + " 2>/dev/null";
  // The tool gets the output path as its argument and must exit with 0 before its result is
  // compared byte for byte.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(file_text(out), file_text(SKRANDEL_SOURCE_DIR "/src/kit/fonts/rom_fonts.h"));
  std::filesystem::remove(out);
}

// Coming back to the same byte for all 256 also proves that no two bytes share a code point. The
// other way is not one to one: 0xDF and 0x03B2 both give 0xE1. A character without a byte gives
// -1, which lies outside 0 to 255.
TEST(Cp437, RoundTripsEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(kit_cp437_from_unicode(kit_cp437_to_unicode(static_cast<uint8_t>(byte))), byte)
        << byte;
  }
  EXPECT_EQ(kit_cp437_to_unicode(0x84), 0xE4u);  // ä
  EXPECT_EQ(kit_cp437_to_unicode(0xE1), 0xDFu);  // ß
  EXPECT_EQ(kit_cp437_to_unicode(0x01), 0x263Au);
  EXPECT_EQ(kit_cp437_from_unicode(0xE4), 0x84);
  EXPECT_EQ(kit_cp437_from_unicode(0xC4), 0x8E);  // Ä
  EXPECT_EQ(kit_cp437_from_unicode('G'), 'G');
  EXPECT_EQ(kit_cp437_from_unicode(8), 8);          // control codes stay as typed
  EXPECT_EQ(kit_cp437_from_unicode(0x03B2), 0xE1);  // beta shares the sharp s
  EXPECT_EQ(kit_cp437_from_unicode(0x20AC), -1);    // euro sign
  EXPECT_EQ(kit_cp437_from_unicode(0x00E3), -1);    // a with tilde
  EXPECT_EQ(kit_cp437_from_unicode(0x1F600), -1);
}

}  // namespace
