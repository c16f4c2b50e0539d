// Start-up, shut-down and the whole program on the headless host. The host keeps a log of
// the program's calls into it, so a test reads the order in which start-up and shut-down reach
// the outside world.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "game/program.h"
#include "hosts/headless/host_headless.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/pcx.h"
#include "kit/poll.h"
#include "kit/timer.h"
#include "kit/vga.h"
#include "pcx_writer.h"
#include "rules/state.h"
#include "screens/board_render.h"
#include "screens/main_screen.h"
#include "support/screen_fixture.h"
#include "support/screen_model.h"
#include "ui/palette_anim.h"

namespace {

using Calls = std::vector<std::string>;

Calls calls;  // what the log held when it was last taken

void start_logging() { headless_log_calls(); }
void stop_logging() { calls = headless_logged_calls(); }

// The display, the speaker, the clock for the seed and the mouse's reset, in that order.
const Calls startup_calls_until_mouse = {"open_display", "audio_open(48000)", "calendar_seconds",
                                         "mouse_available"};
// The icon sheet, then the clock's date for the hall of fame that start-up makes.
const Calls startup_calls_after_main_screen = {"builtin_file(icons.pcx)", "calendar_seconds"};

const Calls shutdown_calls = {"audio_close", "close_display"};

Calls joined(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class StartupShutdown : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    setenv("CDTMP", folder().string().c_str(), 1);
    start_logging();
  }
  void TearDown() override {
    stop_logging();
    unsetenv("CDTMP");
    ScreenTest::TearDown();
  }
  std::uintmax_t hall_of_fame_bytes() const {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(folder() / "skran.hof", error);
    return error ? 0 : size;
  }
};

TEST_F(StartupShutdown, StartupReachesTheHostInOrder) {
  provide("arrows.pcx");
  provide("icons.pcx");
  headless_key(300, 'x');  // typed during the pad's reveal
  headless_key(10, 0x4800);
  std::vector<uint8_t> first_palette;
  headless_on_present([&] {
    if (first_palette.empty())
      first_palette.assign(&headless_palette()[0][0], &headless_palette()[16][0]);
  });
  ASSERT_EQ(game_startup(), 0);
  stop_logging();
  headless_on_present(nullptr);
  // The main screen is shown with its pad's picture while the pad is revealed, once the mouse
  // is known.
  EXPECT_EQ(calls, joined({startup_calls_until_mouse,
                           {"builtin_file(arrows.pcx)", "present"},
                           startup_calls_after_main_screen,
                           {"present"}}));
  EXPECT_EQ(game.icons_loaded, 1);
  ASSERT_TRUE(game.hof_dir.has_value());
  EXPECT_EQ(*game.hof_dir, folder().string());
  EXPECT_EQ(hall_of_fame_bytes(), 846u);
  EXPECT_EQ(kbd_key_waiting(), 0) << "the keys typed during the reveal are dropped";
  EXPECT_EQ(kit_timer_vector(), &ui_drift_tick);
  // The palette is the program's from the first frame shown, the backdrop as blue as colour 1.
  ASSERT_EQ(first_palette.size(), 48u);
  for (int i = 0; i < 16; ++i) {
    const int entry = i == 9 ? 1 : i;
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(first_palette[static_cast<size_t>(i * 3 + c)], program_palette[entry][c]) << i;
  }
  EXPECT_EQ(board_frame.y2, 463);
}

TEST_F(StartupShutdown, StartupWithoutMouseOrCdtmp) {
  headless_set_mouse_available(false);
  unsetenv("CDTMP");
  ASSERT_EQ(game_startup(), 0);
  stop_logging();
  EXPECT_EQ(mouse_present, 0);
  EXPECT_EQ(calls, joined({startup_calls_until_mouse,
                           {"builtin_file(arrows.pcx)"},
                           startup_calls_after_main_screen,
                           {"present"}}));
  EXPECT_FALSE(game.hof_dir.has_value());
}

// An empty CDTMP is no folder at all: the file goes to the current folder, never the root.
TEST_F(StartupShutdown, AnEmptyCdtmpIsTheCurrentFolder) {
  setenv("CDTMP", "", 1);
  // A file already in the root says nothing about this run, so the last check applies only when
  // there was none before.
  const bool root_had_one = std::filesystem::exists("/skran.hof");
  ASSERT_EQ(game_startup(), 0);
  EXPECT_FALSE(game.hof_dir.has_value());
  // The file has its full size after start-up alone, before shut-down writes to it.
  EXPECT_EQ(hall_of_fame_bytes(), 846u);
  game_shutdown();
  if (!root_had_one) {
    EXPECT_FALSE(std::filesystem::exists("/skran.hof"));
  }
}

// Shut-down closes the speaker, then the display, and leaves the hall of fame whole, no key
// waiting, the picture freed and the system's tick back.
TEST_F(StartupShutdown, ShutdownReachesTheHostInOrder) {
  provide("icons.pcx");
  const TickHandler system_tick = kit_timer_vector();
  ASSERT_EQ(game_startup(), 0);
  headless_key(0, 'q');
  while (headless_script_left() > 0) kit_poll(true);
  start_logging();
  game_shutdown();
  stop_logging();
  EXPECT_EQ(calls, shutdown_calls);
  EXPECT_EQ(kit_timer_vector(), system_tick);
  EXPECT_EQ(hall_of_fame_bytes(), 846u);
  EXPECT_EQ(kbd_key_waiting(), 0);
  EXPECT_TRUE(sheet_image.pixels.empty());
}

TEST_F(StartupShutdown, StartGameResetsTheGameButNotTheRest) {
  game.level = 9;
  game.sonic_count = 4;
  game.score = 123456;
  game.mode = Mode::GameOver;
  game.quiet = 1;
  board_cell_at(3, 3) = Cell::Heap;
  game_start();
  EXPECT_EQ(game.level, 0);
  EXPECT_EQ(game.sonic_count, 0);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.mode, Mode::Normal);
  EXPECT_EQ(game.quiet, 1);
  EXPECT_EQ(board_cell_at(3, 3), Cell::Heap);
}

// The icon sheet is used only when it is exactly 68 x 34; a sheet that loaded stays loaded.
TEST_F(StartupShutdown, IconSheetOrTextGlyphs) {
  struct Case {
    const char* name;
    int width, height;  // 0: no file
    int loaded;
  } cases[] = {{"the sheet", 68, 34, 1},
               {"no file", 0, 0, 0},
               {"one row short", 68, 33, 0},
               {"one column wide", 69, 34, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder() / "icons.pcx");
    if (c.width == 68 && c.height == 34) {
      provide("icons.pcx");
    } else if (c.width > 0) {
      const std::vector<uint8_t> pixels(static_cast<size_t>(c.width * c.height), 2);
      ASSERT_TRUE(pcx_write("icons.pcx", c.width, c.height, pixels.data(), true));
    }
    headless_reset();
    headless_set_data_dir("");
    game.icons_loaded = 1;
    ASSERT_EQ(game_startup(), 0);
    EXPECT_EQ(game.icons_loaded, c.loaded);
    EXPECT_EQ(sheet_image.pixels.size(), static_cast<size_t>(c.width * c.height));

    ScreenModel m;
    model_from_screen(m);
    if (c.loaded) {
      m.image(sheet_image, 0, 0, 15, 15, 17, 17);
    } else {
      m.text(6, 19, 15, "G", 0, 7);
    }
    screen_draw_cell(0, 0, Picture::Grindle, 0);
    EXPECT_TRUE(screen_matches(m, 14, 14, 33, 33));
    game_shutdown();
    board_frame = {14, 14, 482, 464};
  }
}

TEST_F(StartupShutdown, NoDisplayEndsWithStatusOneAndNothingElse) {
  headless_set_display_available(false);
  EXPECT_EQ(program_main(), 1);
  stop_logging();
  EXPECT_EQ(calls, Calls{"open_display"});
}

// A window close ends the game as Esc does and leaves through the normal shut-down, wherever
// the program waits.
class Quitting : public StartupShutdown {
 protected:
  void expect_normal_end() {
    provide("arrows.pcx");
    provide("icons.pcx");
    EXPECT_EQ(program_main(), 0);
    stop_logging();
    ASSERT_GE(calls.size(), shutdown_calls.size());
    EXPECT_EQ(Calls(calls.end() - static_cast<long>(shutdown_calls.size()), calls.end()),
              shutdown_calls);
    EXPECT_EQ(hall_of_fame_bytes(), 846u);
  }
};

TEST_F(Quitting, DuringTheRevealFinishesThePictureAtOnce) {
  bool revealing = false;
  // The pad's picture is held in sheet_image during its reveal. It is 120 pixels wide, so its last
  // column, x2, is 119, which tells it from the icon sheet.
  headless_call(150, [&] { revealing = sheet_image.x2 == 119 && !sheet_image.pixels.empty(); });
  headless_quit(50);
  expect_normal_end();
  EXPECT_TRUE(revealing);
  // Shut-down has freed sheet_image by now, so the expected picture is loaded again from the file.
  Image pad;
  ASSERT_EQ(kit_load_pcx("arrows.pcx", pad), PcxResult::loaded);
  ScreenModel m;
  m.image(pad, 0, 0, 506, 347, 120, 120);
  EXPECT_TRUE(screen_matches(m, 506, 347, 625, 466)) << "the pad's picture is whole";
}

TEST_F(Quitting, WhileWaitingForACommand) {
  bool playing = false;
  // Records that play had really begun at level 1 before the quit, so the test cannot pass by
  // closing during start-up.
  headless_call(4000, [&] { playing = game.level == 1 && game.mode == Mode::Normal; });
  headless_quit(10);
  expect_normal_end();
  EXPECT_TRUE(playing);
}

}  // namespace
