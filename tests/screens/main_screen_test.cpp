// The main screen as start-up draws it, checked against its layout pixel by pixel.
#include "screens/main_screen.h"

#include <gtest/gtest.h>

#include "kit/pcx.h"
#include "rules/state.h"
#include "support/screen_fixture.h"
#include "support/screen_model.h"
#include "ui/widgets.h"

namespace {

// The layout, region by region, in the order the regions cover each other.
ScreenModel expected_main_screen(int pattern, const Image* pad_picture) {
  const uint8_t* p = fill_patterns[pattern];
  ScreenModel m;
  m.pattern(0, 0, 639, 479, p, 9, 0);

  // Status panel.
  m.pattern(512, 15, 635, 339, p, 8, 0);
  // Same size as the patterned area above, but 8 pixels further left and 7 higher, so the pattern
  // stays visible as a shadow to the right and below. The pad and the board are built the same
  // way.
  m.rect(504, 8, 627, 332, 7);
  m.bevel(502, 6, 629, 334, 2, true);

  // Button groups.
  const char* commands[6] = {"About", "Exit", "Best", "New", "Card", "Quiet"};
  // Two columns filled row by row: button 3, "New", is at 566, 155.
  for (int i = 0; i < 6; ++i)
    m.button(506 + 60 * (i % 2), 130 + 25 * (i / 2), 60, 25, commands[i], false);
  m.button(506, 205, 120, 25, "Game:zombrin", false);
  const char* aids[4] = {"Last Stand", "One-to-one", "Sonicdriver", "Teleport"};
  for (int i = 0; i < 4; ++i) m.button(506, 230 + 25 * i, 120, 25, aids[i], false);

  // Status bar, captions, title block.
  m.rect(509, 36, 622, 58, 0);
  m.bevel(507, 34, 624, 60, 2, false);
  m.engraved(3, 1, 508, 25, "Level");
  m.engraved(3, 2, 556, 15, "Sonic");
  m.engraved(3, 4, 625, 25, "Score");
  m.engraved(6, 2, 565, 72, "Skrandel 1.3");
  m.bevel(516, 80, 615, 81, 1, true);
  m.engraved(6, 2, 565, 92, "Grindles for DOS");
  m.engraved(6, 2, 565, 104, "by the Skrandel");
  m.engraved(6, 2, 565, 116, "developers 2026");

  // Direction pad.
  m.pattern(512, 352, 635, 475, p, 8, 0);
  m.rect(504, 345, 627, 468, 7);
  m.bevel(502, 343, 629, 470, 2, true);
  // Without the picture the pad keeps its plain field. With it, rows 347 to 466 are covered, and
  // pad_group is expected to end on that same row.
  if (pad_picture) m.image(*pad_picture, 0, 0, 506, 347, 120, 120);

  // Board.
  m.pattern(17, 16, 495, 476, p, 8, 0);
  m.rect(9, 9, 487, 469, 7);
  m.rect(14, 14, 482, 464, 3);
  m.bevel(6, 6, 490, 472, 3, true);
  m.bevel(11, 11, 485, 467, 1, false);
  return m;
}

// Read off the layout by hand: corners of every frame, the bars and the board.
struct Spot {
  int x, y, color;
};
// The values do not depend on ScreenModel, so an error in its frames shows here. A raised frame
// has 15 on top and left and 8 on bottom and right; a sunken one the reverse. The top right and
// bottom left corners take the colour of the top and left sides.
constexpr Spot layout_spots[] = {
    {502, 6, 15},  {629, 6, 15},   {502, 334, 15}, {629, 334, 8},  {503, 7, 15},   {628, 333, 8},
    {504, 8, 7},   {627, 332, 7},  {507, 34, 8},   {624, 34, 8},   {507, 60, 8},   {624, 60, 15},
    {508, 35, 8},  {623, 59, 15},  {509, 36, 0},   {622, 58, 0},   {516, 80, 15},  {615, 80, 15},
    {516, 81, 15}, {615, 81, 8},   {506, 130, 15}, {565, 154, 8},  {565, 130, 15}, {506, 154, 15},
    {507, 131, 7}, {506, 205, 15}, {625, 229, 8},  {506, 230, 15}, {625, 329, 8},  {502, 343, 15},
    {629, 470, 8}, {504, 345, 7},  {6, 6, 15},     {490, 6, 15},   {6, 472, 15},   {490, 472, 8},
    {8, 8, 15},    {488, 470, 8},  {9, 9, 7},      {487, 469, 7},  {11, 11, 8},    {485, 11, 8},
    {11, 467, 8},  {485, 467, 15}, {12, 12, 7},    {14, 14, 3},    {482, 464, 3},  {248, 240, 3},
};

class MainScreen : public ScreenTest {
 protected:
  void check_layout(bool with_pad) {
    if (with_pad) provide("arrows.pcx");
    open_screen();
    game.seed = 77;
    // A rehearsal of the draws screen_draw_main makes, in the same order: the pattern first, then
    // the effect if there is a picture. It yields the pattern to expect and the seed that must be
    // left; the seed then goes back to 77 for the real call.
    const int pattern = random_below(15);
    if (with_pad) random_below(12);  // the reveal effect
    const uint32_t seed_after = game.seed;
    game.seed = 77;
    screen_draw_main();
    EXPECT_EQ(game.seed, seed_after);

    Image pad;
    if (with_pad) {
      ASSERT_EQ(kit_load_pcx("arrows.pcx", pad), PcxResult::loaded);
    }
    EXPECT_TRUE(screen_matches(expected_main_screen(pattern, with_pad ? &pad : nullptr)));
    for (const Spot& s : layout_spots) EXPECT_EQ(px(s.x, s.y), s.color) << s.x << ", " << s.y;

    EXPECT_EQ(board_frame.x1, 14);
    EXPECT_EQ(board_frame.y1, 14);
    // One less than the painted field, which reaches 482, 464.
    EXPECT_EQ(board_frame.x2, 481);
    EXPECT_EQ(board_frame.y2, 463);
    EXPECT_EQ(pad_group.bounds.x1, 506);
    EXPECT_EQ(pad_group.bounds.y2, 466);
    EXPECT_TRUE(sheet_image.pixels.empty());  // the pad's picture is not kept
    // Play starts on a solid fill of the board's colour.
    kit_set_back_colour(0);
    kit_rect(100, 100, 107, 107, RectStyle::filled);
    // With background 0, gaps of a leftover pattern would show; the diagonal meets all 8 rows and
    // columns of the square.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(px(100 + i, 100 + i), 3);
  }
};

TEST_F(MainScreen, MatchesTheLayout) { check_layout(true); }

TEST_F(MainScreen, WithoutArrowsPcxThePadIsAPlainField) { check_layout(false); }

TEST_F(MainScreen, BackdropPatternComesFromTheSeed) {
  open_screen();
  // Seed 1 steps to 0x41C67EA6; its high half 16838 is 8 modulo 15.
  game.seed = 1;
  screen_draw_main();
  // Columns 0 to 5 lie left of the board's frame, which starts at 6, so the backdrop alone is
  // compared.
  EXPECT_TRUE(screen_matches(expected_main_screen(8, nullptr), 0, 0, 5, 479));
}

TEST(DrawTextAt, MovesThenDrawsWithTheCurrentSettings) {
  headless_reset();
  ASSERT_TRUE(kit_open_display());
  kit_set_mode(DisplayMode::graphics);
  kit_set_colour(14);
  kit_select_font(TextFont::rom_8x8, Backing::opaque);
  kit_set_back_colour(4);
  kit_set_text_align(Align::past_end, Align::start);
  kit_out_text_at(200, 100, "Go");
  ScreenModel m;
  // Aligned past its end, the text stops just before 200: two characters of 8 pixels start at 200
  // - 16 = 184.
  m.text(3, 184, 100, "Go", 14, 4);
  EXPECT_TRUE(screen_matches(m));
  // The current position stays where the move put it; drawing the text does not shift it.
  EXPECT_EQ(kit_current_x(), 200);
}

}  // namespace
