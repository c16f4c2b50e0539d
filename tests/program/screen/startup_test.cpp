// Start-up, shut-down and the whole program on the headless host. The program records the calls
// it starts and ends with, so a test can read the order in which they happen.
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
#include "program/screen/screen_fixture.h"
#include "program/screen/screen_model.h"
#include "rules/state.h"
#include "screens/board_render.h"
#include "screens/main_screen.h"
#include "system/call_record.h"
#include "ui/palette_anim.h"

namespace {

using Calls = std::vector<std::string>;

Calls calls;  // what the record held when it last stopped

// The two addresses get names so that calls taking them appear in the record as fixed text, such
// as kit_free_image(sheet_image), which the expected lists can spell out.
void start_recording() {
  system_call_record_name(program_palette, "program_palette");
  system_call_record_name(&sheet_image, "sheet_image");
  system_call_record_start();
}
void stop_recording() { calls = system_call_record_stop(); }

// The part of start-up that is the same with and without a mouse. What follows mouse_reset()
// depends on its result, so each test appends its own ending.
const Calls startup_calls_until_mouse = {
    "kit_open_display()",
    "kit_set_mode(graphics)",
    "sound_open()",
    "seed_random(0)",
    "getenv(CDTMP)",
    "kit_identity_attributes()",
    "kit_set_dac_block(program_palette, 0, 16)",
    "kit_get_palette_entry(1)",
    "kit_set_palette_entry(9, 0, 0, 42)",
    "mouse_reset()",
};

// The list for an empty key queue, where one kbd_key_waiting() is enough. A key still waiting adds
// calls at index 3, and the shut-down test splits the list there.
const Calls shutdown_calls = {
    "drift_stop()",       "hof_write(0)",  "hof_close()",
    "kbd_key_waiting()",  "sound_close()", "kit_free_image(sheet_image)",
    "kit_set_mode(text)",
};

Calls joined(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class StartupShutdown : public ScreenTest {
 protected:
  // Recording starts last, so the fixture's own preparation stays out of the record.
  void SetUp() override {
    ScreenTest::SetUp();
    setenv("CDTMP", folder().string().c_str(), 1);
    start_recording();
  }
  // Stopping here replaces calls once more, so a test has to compare the list before it returns.
  // CDTMP is removed so that it does not reach later tests in the same process.
  void TearDown() override {
    stop_recording();
    unsetenv("CDTMP");
    ScreenTest::TearDown();
  }
  // A missing file counts as 0 bytes, so a size check also proves that the file exists.
  std::uintmax_t hall_of_fame_bytes() const {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(folder() / "skran.hof", error);
    return error ? 0 : size;
  }
};

TEST_F(StartupShutdown, StartupRunsItsThirteenStepsInOrder) {
  provide("arrows.pcx");
  provide("icons.pcx");
  // Delays count from the event before: Up arrives 10 ms after the x, not ahead of it.
  headless_key(300, 'x');  // typed during the pad's reveal
  headless_key(10, 0x4800);
  ASSERT_EQ(game_startup(), 0);
  stop_recording();
  // Start-up ends by emptying the key queue. The x takes one read and Up takes two, so three reads
  // are recorded, each after a successful query, and a fourth query finds nothing.
  EXPECT_EQ(calls,
            joined({startup_calls_until_mouse,
                    {"mouse_set_x_range(0, 639)", "mouse_set_y_range(0, 479)", "draw_main_screen()",
                     "kit_load_pcx(icons.pcx)", "kit_set_text_align(centre, centre)",
                     "kit_set_back_colour(7)", "hof_open(skran.hof)", "hof_read(0)",
                     "drift_start()", "kbd_key_waiting()",
                     "kbd_read_key()",                       // 'x'
                     "kbd_key_waiting()", "kbd_read_key()",  // Up: 0, then
                     "kbd_key_waiting()", "kbd_read_key()",  // its scan code
                     "kbd_key_waiting()"}}));

  EXPECT_EQ(game.icons_loaded, 1);
  ASSERT_TRUE(game.hof_dir.has_value());
  EXPECT_EQ(*game.hof_dir, folder().string());
  EXPECT_EQ(kbd_key_waiting(), 0);
  EXPECT_EQ(kit_timer_vector(), &drift_tick);
  for (int i = 0; i < 16; ++i) {
    // Entry 9 is set on its own after the block of 16 is loaded, so it need not equal the
    // program's palette.
    if (i == 9) continue;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(kit_palette()[i][c], program_palette[i][c]) << i;
  }
  // The frame's bottom is 464 until the main screen is first drawn, and 463 from then on.
  EXPECT_EQ(board_frame.y2, 463);
}

// Neither picture is provided here, and start-up must still return 0. Without a mouse the two
// range calls drop out, and with no key typed the queue is queried just once.
TEST_F(StartupShutdown, StartupWithoutMouseOrCdtmp) {
  headless_set_mouse_available(false);
  unsetenv("CDTMP");
  ASSERT_EQ(game_startup(), 0);
  stop_recording();
  EXPECT_EQ(mouse_present, 0);
  EXPECT_EQ(calls,
            joined({startup_calls_until_mouse,
                    {"draw_main_screen()", "kit_load_pcx(icons.pcx)",
                     "kit_set_text_align(centre, centre)", "kit_set_back_colour(7)",
                     "hof_open(skran.hof)", "hof_read(0)", "drift_start()", "kbd_key_waiting()"}}));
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

TEST_F(StartupShutdown, ShutdownRunsItsSevenStepsInOrder) {
  provide("icons.pcx");
  // Taken before start-up installs drift_tick, to check that shut-down puts this same handler
  // back.
  const TickHandler system_tick = kit_timer_vector();
  ASSERT_EQ(game_startup(), 0);
  // The loop below polls until the script is used up, so the q is already queued when shut-down
  // begins.
  headless_key(0, 'q');
  while (headless_script_left() > 0) kit_poll(true);
  // A fresh recording leaves out the calls of start-up.
  start_recording();
  game_shutdown();
  stop_recording();
  // The waiting q adds one query and one read after hof_close(). The list then resumes at its own
  // kbd_key_waiting(), which finds the queue empty.
  EXPECT_EQ(calls, joined({{shutdown_calls[0], shutdown_calls[1], shutdown_calls[2],
                            "kbd_key_waiting()", "kbd_read_key()"},
                           Calls(shutdown_calls.begin() + 3, shutdown_calls.end())}));
  EXPECT_EQ(kit_timer_vector(), system_tick);
  EXPECT_EQ(hall_of_fame_bytes(), 846u);
  EXPECT_TRUE(sheet_image.pixels.empty());
}

// Every field starts at a value other than its reset value, so an untouched one would show. The
// quiet setting and the board must keep theirs, and the level becomes 0, not 1.
TEST_F(StartupShutdown, StartGameResetsTheGameButNotTheRest) {
  game.level = 9;
  game.sonic_count = 4;
  game.score = 123456;
  game.mode = Mode::GameOver;
  game.quiet = 1;
  cell_at(3, 3) = Cell::Heap;
  start_game();
  EXPECT_EQ(game.level, 0);
  EXPECT_EQ(game.sonic_count, 0);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.mode, Mode::Normal);
  EXPECT_EQ(game.quiet, 1);
  EXPECT_EQ(cell_at(3, 3), Cell::Heap);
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
    // The copy in provide() fails if the target exists, and the case without a file must not find
    // the one left by the case before.
    std::filesystem::remove(folder() / "icons.pcx");
    if (c.width == 68 && c.height == 34) {
      provide("icons.pcx");
    } else if (c.width > 0) {
      const std::vector<uint8_t> pixels(static_cast<size_t>(c.width * c.height), 2);
      ASSERT_TRUE(pcx_write("icons.pcx", c.width, c.height, pixels.data(), true));
    }
    headless_reset();
    headless_set_data_dir("");
    // Set beforehand so that start-up has to clear it when the sheet is missing or has the wrong
    // size.
    game.icons_loaded = 1;
    ASSERT_EQ(game_startup(), 0);
    EXPECT_EQ(game.icons_loaded, c.loaded);
    // The pixels stay even when the size is refused: 68 x 33 leaves 2244 of them while
    // icons_loaded is 0. Without a file the product is 0.
    EXPECT_EQ(sheet_image.pixels.size(), static_cast<size_t>(c.width * c.height));

    // The model copies the screen before the cell is drawn, then adds only the expected picture,
    // so any other change in the compared area counts as a difference.
    ScreenModel m;
    model_from_screen(m);
    if (c.loaded) {
      m.image(sheet_image, 0, 0, 15, 15, 17, 17);
    } else {
      m.text(6, 19, 15, "G", 0, 7);
    }
    draw_cell(0, 0, Picture::Grindle, 0);
    // The icon covers 15 to 31 in both directions. The area compared is wider on each side, so
    // drawing past the cell's edge is caught too.
    EXPECT_TRUE(screen_matches(m, 14, 14, 33, 33));
    game_shutdown();
    // Start-up's drawing changed the frame, so the next case gets back the one it had before.
    board_frame = {14, 14, 482, 464};
  }
}

// Opening the display is the first step, so when it fails nothing else has been opened and no
// shut-down calls may follow.
TEST_F(StartupShutdown, NoDisplayEndsWithStatusOneAndNothingElse) {
  headless_set_display_available(false);
  EXPECT_EQ(skrandel_main(), 1);
  stop_recording();
  EXPECT_EQ(calls, Calls{"kit_open_display()"});
}

// A window close ends the game as Esc does and leaves through the normal shut-down, wherever
// the program waits.
class Quitting : public StartupShutdown {
 protected:
  // Runs the whole program, so a test must script its events before calling this. Only the last
  // seven calls are compared, because those before them depend on when the quit came.
  void expect_normal_end() {
    provide("arrows.pcx");
    provide("icons.pcx");
    EXPECT_EQ(skrandel_main(), 0);
    stop_recording();
    // Guards the subtraction below, which would step before the start of a shorter list.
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
