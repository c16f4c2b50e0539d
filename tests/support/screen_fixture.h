// The screen tests run in a folder of their own, holding only the pictures a test asks for, so
// that what the game finds there is what the test meant.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/main_loop.h"
#include "hosts/headless/host_headless.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/pcx.h"
#include "kit/vga.h"
#include "rules/state.h"
#include "screens/main_screen.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    headless_set_data_dir("");
    char pattern[] = "/tmp/skrandel-screen-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    old_folder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_folder_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Copies data/<name> of the source tree into the test's folder.
  void provide(const char* name) {
    std::filesystem::copy_file(std::filesystem::path(SKRANDEL_SOURCE_DIR) / "data" / name,
                               folder_ / name);
  }
  const std::filesystem::path& folder() const { return folder_; }

  // The kit as start-up leaves it before the main screen is drawn.
  static void open_screen() {
    ASSERT_TRUE(kit_open_display());
    kit_set_mode(DisplayMode::graphics);
    kit_identity_attributes();
    kit_set_dac_block(program_palette, 0, 16);
    mouse_reset();
    board_frame = {14, 14, 482, 464};  // as before the screen's first drawing
  }

  // The main screen and the kit settings that play expects, with the icon sheet loaded or not.
  static void play_screen(bool icons) {
    open_screen();
    screen_draw_main();
    game.icons_loaded = 0;
    if (icons) {
      ASSERT_EQ(kit_load_pcx("icons.pcx", sheet_image), PcxResult::loaded);
      game.icons_loaded = 1;
    }
    kit_set_text_align(Align::centre, Align::centre);
    kit_set_back_colour(7);
  }

 private:
  std::filesystem::path folder_, old_folder_;
};
