// Whole screens at a fixed clock, compared exactly with the pictures in
// tests/program/screen/reference/. When a change to the screen is meant, rewrite them and look at
// the PNGs the run leaves in the build folder (tests/program/screen/<name>.png):
//   SKRANDEL_UPDATE_REFERENCES=1 ctest --test-dir <build> -R Reference
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/main_loop.h"
#include "game/program.h"
#include "hosts/headless/host_headless.h"
#include "kit/pcx.h"
#include "kit/poll.h"
#include "pcx_writer.h"
#include "rules/state.h"
#include "screens/board_render.h"
#include "screens/main_screen.h"
#include "support/screen_fixture.h"
#include "support/screen_model.h"

namespace {

constexpr int64_t new_year_2026 = 1767225600;

bool updating() {
  const char* update = std::getenv("SKRANDEL_UPDATE_REFERENCES");
  return update && std::strcmp(update, "1") == 0;
}

// present: show the frame first, for the PNG (not from inside a script call, where the program
// is already waiting and has shown it).
void expect_reference(const std::string& name, bool present = true) {
  if (present) kit_poll(false);
  const std::string picture =
      std::string(SKRANDEL_SOURCE_DIR) + "/tests/program/screen/reference/" + name + ".pcx";
  const std::string png =
      std::string(SKRANDEL_BINARY_DIR) + "/tests/program/screen/" + name + ".png";
  headless_save_png(png.c_str());
  if (updating()) {
    ASSERT_TRUE(pcx_write(picture.c_str(), screen_width, screen_height, kit_framebuffer(), true));
    return;
  }
  Image expected;
  ASSERT_EQ(kit_load_pcx(picture.c_str(), expected), PcxResult::loaded)
      << picture << " is missing; SKRANDEL_UPDATE_REFERENCES=1 writes it";
  ASSERT_EQ(expected.pixels.size(), static_cast<size_t>(screen_width * screen_height));
  ScreenModel model;
  model.px = expected.pixels;
  EXPECT_TRUE(screen_matches(model)) << "this run's screen: " << png;
}

class Reference : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    provide("arrows.pcx");
    provide("icons.pcx");
    headless_set_calendar_seconds(new_year_2026);
  }
  static void board_scene(bool icons) {
    game_seed_random(0);
    play_screen(icons);
    board = {};
    struct Piece {
      int x, y;
      Cell cell;
    };
    const Piece pieces[] = {{4, 2, Cell::Grindle},   {19, 4, Cell::Grindle}, {9, 17, Cell::Grindle},
                            {24, 22, Cell::Grindle}, {12, 9, Cell::Heap},    {13, 9, Cell::Heap},
                            {0, 0, Cell::Grindle},   {25, 24, Cell::Heap}};
    for (const Piece& p : pieces) board_cell_at(p.x, p.y) = p.cell;
    game.player_x = 14;
    game.player_y = 12;
    game.level = 3;
    game.score = 4560;
    game.sonic_count = 2;
    screen_redraw_board();
    for (int field = 0; field < 3; ++field) screen_show_status(static_cast<StatusField>(field));
    screen_draw_cell(4, 2, Picture::GrindleLeft, 0);
    screen_draw_cell(19, 4, Picture::GrindleRight, 0);
    screen_draw_cell(9, 17, Picture::GrindleUp, 0);
  }
};

TEST_F(Reference, MainScreen) {
  game_seed_random(0);
  open_screen();
  screen_draw_main();
  expect_reference("main_screen");
}

TEST_F(Reference, BoardWithIcons) {
  board_scene(true);
  expect_reference("board_icons");
}

TEST_F(Reference, BoardWithGlyphs) {
  board_scene(false);
  expect_reference("board_glyphs");
}

TEST_F(Reference, FirstLevelOfTheProgram) {
  setenv("CDTMP", folder().string().c_str(), 1);
  headless_call(4000, [] { expect_reference("first_level", false); });
  headless_quit(10);
  EXPECT_EQ(program_main(), 0);
  unsetenv("CDTMP");
}

}  // namespace
