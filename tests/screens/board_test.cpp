// Squares, the dotted grid, the player's blink and the status numbers.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "hosts/headless/host_headless.h"
#include "kit/pcx.h"
#include "rules/state.h"
#include "screens/board_render.h"
#include "screens/main_screen.h"
#include "support/screen_fixture.h"
#include "support/screen_model.h"

namespace {

// The top-left pixel of a picture on the sheet. Pictures are 17 pixels square and lie edge to
// edge, so the corners are multiples of 17. Empty has no picture: its -1, -1 is not read, as
// model_cell fills a rectangle for it.
struct IconSpot {
  int sx, sy;
};
// Where each code's picture sits on icons.pcx.
constexpr IconSpot icon_of[9] = {{-1, -1}, {34, 17}, {0, 0},  {0, 17}, {17, 17},
                                 {51, 0},  {0, 0},   {34, 0}, {17, 0}};
// The letter and colour that stand for a code when there are no icons.
struct GlyphSpot {
  char c;
  int color;
};
// Empty is an 'e' in colour 7 on back colour 7, which leaves a plain block. The four codes for a
// Grindle that just stepped all look like the standing one, so the direction shows only with
// icons.
constexpr GlyphSpot glyph_of[9] = {{'e', 7}, {'#', 0}, {'G', 0}, {'@', 4}, {'Z', 14},
                                   {'G', 0}, {'G', 0}, {'G', 0}, {'G', 0}};

// The picture of a code with its top-left corner at (left, top), as the board shows it.
void model_cell(ScreenModel& m, const Image* sheet, int left, int top, int code) {
  // A null sheet asks for the letters.
  if (sheet) {
    if (code == static_cast<int>(Picture::Empty)) {
      m.rect(left, top, left + 16, top + 16, 3);
    } else {
      m.image(*sheet, icon_of[code].sx, icon_of[code].sy, left, top, 17, 17);
    }
  } else {
    // The letter is 8 pixels wide in a square of 17, hence the 4 pixels to its left.
    m.text(6, left + 4, top, std::string(1, glyph_of[code].c), glyph_of[code].color, 7);
  }
}

// Squares are 18 pixels apart and start at 15, one past the first line. 26 columns end at 14 + 18
// x 26 = 482 and 25 rows at 14 + 18 x 25 = 464. The lines lie on even pixels and the dots on odd
// ones, so no dot falls on a crossing.
void model_grid(ScreenModel& m) {
  for (int v = 14; v <= 464; v += 18) {
    for (int x = 15; x <= 482; x += 2) m.set(x, v, 8);
  }
  for (int v = 14; v <= 482; v += 18) {
    for (int y = 15; y <= 464; y += 2) m.set(v, y, 8);
  }
}

// Kept outside the fixture because the observer is a plain function with no object to write to.
std::vector<std::tuple<int, int, Picture, bool>> drawn;
void record_cell(int x, int y, Picture code, bool absolute) {
  drawn.emplace_back(x, y, code, absolute);
}

class BoardDrawing : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    provide("icons.pcx");
    ASSERT_EQ(kit_load_pcx("icons.pcx", sheet_), PcxResult::loaded);
    board = {};
  }
  // Pieces in all four corners and two side by side in the middle, so a wrong offset or step
  // between squares shows somewhere.
  static void arrange() {
    board_cell_at(0, 0) = Cell::Grindle;
    board_cell_at(25, 0) = Cell::Grindle;
    board_cell_at(0, 24) = Cell::Heap;
    board_cell_at(25, 24) = Cell::Heap;
    board_cell_at(12, 12) = Cell::Grindle;
    board_cell_at(13, 12) = Cell::Heap;
    game.player_x = 5;
    game.player_y = 7;
  }
  // Paints the expected board into a model, then has the real one drawn and compares the pixels,
  // the time taken and the order of the cells.
  void check_redraw(bool icons) {
    play_screen(icons);
    arrange();
    ScreenModel m;
    // The model starts as a copy of the screen, so whatever lies outside the board must come
    // through the redraw unchanged.
    model_from_screen(m);
    model_grid(m);
    const Image* sheet = icons ? &sheet_ : nullptr;
    for (int x = 0; x < 26; ++x)
      for (int y = 0; y < 25; ++y)
        if (board_cell_at(x, y) != Cell::Empty)
          model_cell(m, sheet, 15 + 18 * x, 15 + 18 * y, static_cast<int>(board_cell_at(x, y)));
    model_cell(m, sheet, 15 + 18 * 5, 15 + 18 * 7, static_cast<int>(Picture::Player));

    drawn.clear();
    draw_cell_observer = record_cell;
    const uint64_t start_ms = headless_now_ms();
    screen_redraw_board();
    draw_cell_observer = nullptr;
    EXPECT_TRUE(screen_matches(m));
    EXPECT_EQ(headless_now_ms() - start_ms, 600u);  // three blinks of 2 x 100 ms

    // Column by column from the left, each from the top down. The blinks come last and end on
    // Player, so the piece stays visible.
    std::vector<std::tuple<int, int, Picture, bool>> expected = {
        {0, 0, Picture::Grindle, false},   {0, 24, Picture::Heap, false},
        {12, 12, Picture::Grindle, false}, {13, 12, Picture::Heap, false},
        {25, 0, Picture::Grindle, false},  {25, 24, Picture::Heap, false}};
    for (int i = 0; i < 3; ++i) {
      expected.emplace_back(5, 7, Picture::PlayerHit, false);
      expected.emplace_back(5, 7, Picture::Player, false);
    }
    EXPECT_EQ(drawn, expected);
  }
  Image sheet_;
};

TEST_F(BoardDrawing, RedrawWithIconsDrawsTheDottedGridPiecesAndBlink) {
  check_redraw(true);
  // The grid by hand: dots on odd pixels of the lines at 14, 32, ..., 482.
  EXPECT_EQ(px(15, 14), 8);
  EXPECT_EQ(px(16, 14), 3);
  EXPECT_EQ(px(482, 15), 8);
  EXPECT_EQ(px(482, 16), 3);
  EXPECT_EQ(px(481, 464), 8);
  EXPECT_EQ(px(464, 463), 8);
  EXPECT_EQ(px(14, 14), 3);
  EXPECT_EQ(px(483, 15), 7);  // the frame beyond the last line
}

TEST_F(BoardDrawing, RedrawWithGlyphsDrawsLettersOnGreyBlocks) { check_redraw(false); }

TEST_F(BoardDrawing, EveryCodeDrawsItsPictureOrGlyph) {
  for (const bool icons : {true, false}) {
    SCOPED_TRACE(icons ? "icons" : "glyphs");
    play_screen(icons);
    for (int code = 0; code <= 8; ++code) {
      SCOPED_TRACE(code);
      // Codes 0 to 8 land on columns 2 to 18 with a free column between them, so one picture
      // cannot hide an error in the next.
      const int x = 2 + 2 * code, y = 3;
      screen_draw_cell(x, y, Picture::Grindle, 0);  // something for the code to cover
      ScreenModel m;
      // Copied after the Grindle is drawn: if the code fails to cover it, the leftovers differ
      // from the model.
      model_from_screen(m);
      model_cell(m, icons ? &sheet_ : nullptr, 15 + 18 * x, 15 + 18 * y, code);
      screen_draw_cell(x, y, static_cast<Picture>(code), 0);
      EXPECT_TRUE(screen_matches(m));
    }
  }
}

TEST_F(BoardDrawing, AbsoluteCellPutsThePictureCornerAtThePixel) {
  for (const bool icons : {true, false}) {
    SCOPED_TRACE(icons ? "icons" : "glyphs");
    play_screen(icons);
    ScreenModel m;
    model_from_screen(m);
    model_cell(m, icons ? &sheet_ : nullptr, 19, 19, static_cast<int>(Picture::Grindle));
    // With the last argument 1 the numbers are pixels. Taken as a square, 19 would put the corner
    // at 15 + 18 x 19 = 357.
    screen_draw_cell(19, 19, Picture::Grindle, 1);
    EXPECT_TRUE(screen_matches(m));
  }
}

TEST_F(BoardDrawing, StatusNumbersSitOnTheBlackBar) {
  play_screen(true);
  game.level = 7;
  game.score = 12345;
  game.sonic_count = 3;
  ScreenModel m;
  model_from_screen(m);
  m.text(6, 516, 40, "7", 14, 0);
  // Five digits of 8 pixels take 40, so the number has to start at 615 - 40 = 575.
  m.text(6, 575, 40, "12345", 14, 0);  // ends at x = 615
  m.text(6, 548, 40, " 3", 14, 0);
  for (int field = 0; field < 3; ++field) screen_show_status(static_cast<StatusField>(field));
  EXPECT_TRUE(screen_matches(m));

  // Ten Screwdrivers, then nine: the leading space wipes the old tens digit.
  game.sonic_count = 10;
  screen_show_status(StatusField::Sonic);
  m.text(6, 548, 40, "10", 14, 0);
  EXPECT_TRUE(screen_matches(m));
  game.sonic_count = 9;
  screen_show_status(StatusField::Sonic);
  m.text(6, 548, 40, " 9", 14, 0);
  EXPECT_TRUE(screen_matches(m));

  // The defaults of play are back: centred, transparent 8 x 16, back colour 7.
  kit_set_colour(12);
  // "ab" is 16 pixels wide and 16 high, so centring it on (300, 200) puts its corner at (292,
  // 192). Drawing the numbers must not leave their own alignment or black back colour set for the
  // text that follows.
  kit_out_text_at(300, 200, "ab");
  m.text(6, 292, 192, "ab", 12);
  EXPECT_TRUE(screen_matches(m));
}

}  // namespace
