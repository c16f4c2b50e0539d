// Start-up, shut-down and the whole program on the headless host. The link wraps the calls the
// main loop makes (see CMakeLists.txt), so a test can read the order in which they happen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "game/main_loop.h"
#include "hosts/headless/host_headless.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "kit/timer.h"
#include "kit/vga.h"
#include "pcx_writer.h"
#include "rules/state.h"
#include "screen/screen_fixture.h"
#include "screen/screen_model.h"
#include "screens/board_render.h"
#include "screens/main_screen.h"
#include "ui/palette_anim.h"

namespace {

// The wrappers below write to this list while recording is on. It outlives a single test, so the
// fixture clears it in SetUp().
std::vector<std::string> calls;
bool recording = false;
int depth = 0;  // calls made from inside a watched call are not listed

// Lists the call before running it, so the order is that in which calls begin. While the real
// function runs depth is above 0, which keeps calls it makes to other wrapped functions off the
// list: a picture loaded inside draw_main_screen() would not show up. Both branches must bring
// depth back down, or nothing would be listed afterwards. A void result cannot be stored, hence
// the two branches.
template <class Real>
auto logged(const std::string& what, Real real) {
  if (recording && depth == 0) calls.push_back(what);
  ++depth;
  if constexpr (std::is_void_v<decltype(real())>) {
    real();
    --depth;
  } else {
    auto result = real();
    --depth;
    return result;
  }
}

// The text starts as a lone bracket, so a length above 1 means a value is already there and a
// comma is due: {0, 639} gives "(0, 639)".
std::string args(std::initializer_list<int> values) {
  std::string s = "(";
  for (int v : values) s += (s.size() > 1 ? ", " : "") + std::to_string(v);
  return s + ")";
}

}  // namespace

// The wrapped calls, by their linker names.
extern "C" {
// The linker sends calls of a wrapped name to __wrap_ and keeps the original under __real_. The
// names carry the C++ mangling, here 18 letters of function name and s for a short, so changing a
// function's name or parameter types means changing both names here and the link option. extern
// "C" keeps them from being mangled a second time.
int16_t __real__Z18gfx_select_displays(int16_t);
int16_t __wrap__Z18gfx_select_displays(int16_t d) {
  return logged("gfx_select_display" + args({d}),
                [&] { return __real__Z18gfx_select_displays(d); });
}
int16_t __real__Z12gfx_set_modes(int16_t);
int16_t __wrap__Z12gfx_set_modes(int16_t m) {
  return logged("gfx_set_mode" + args({m}), [&] { return __real__Z12gfx_set_modes(m); });
}
int16_t __real__Z8snd_opens(int16_t);
int16_t __wrap__Z8snd_opens(int16_t d) {
  return logged("snd_open" + args({d}), [&] { return __real__Z8snd_opens(d); });
}
int16_t __real__Z9snd_closes(int16_t);
int16_t __wrap__Z9snd_closes(int16_t d) {
  return logged("snd_close" + args({d}), [&] { return __real__Z9snd_closes(d); });
}
void __real__Z11seed_randomi(int);
void __wrap__Z11seed_randomi(int v) {
  logged("seed_random" + args({v}), [&] { __real__Z11seed_randomi(v); });
}
// getenv is a C function and has no mangled name. Lookups of other variables pass straight
// through, so they neither appear in the list nor touch depth.
char* __real_getenv(const char*);
char* __wrap_getenv(const char* name) {
  if (std::string(name) != "CDTMP") return __real_getenv(name);
  return logged("getenv(CDTMP)", [&] { return __real_getenv(name); });
}
void __real__Z23vga_identity_attributesv();
void __wrap__Z23vga_identity_attributesv() {
  logged("vga_identity_attributes()", [] { __real__Z23vga_identity_attributesv(); });
}
void __real__Z17vga_set_dac_blockPA3_Khss(const uint8_t (*)[3], int16_t, int16_t);
void __wrap__Z17vga_set_dac_blockPA3_Khss(const uint8_t (*table)[3], int16_t first, int16_t n) {
  // Compared by address, so a copy of the palette with equal colours would be listed as other.
  const bool ours = table == program_palette;
  logged("vga_set_dac_block" + std::string(ours ? "(program_palette" : "(other") + ", " +
             std::to_string(first) + ", " + std::to_string(n) + ")",
         [&] { __real__Z17vga_set_dac_blockPA3_Khss(table, first, n); });
}
int16_t __real__Z21gfx_get_palette_entrysPsS_S_(int16_t, int16_t*, int16_t*, int16_t*);
int16_t __wrap__Z21gfx_get_palette_entrysPsS_S_(int16_t i, int16_t* r, int16_t* g, int16_t* b) {
  // Just the index is listed, because the three pointers are where the call puts its results.
  return logged("gfx_get_palette_entry" + args({i}),
                [&] { return __real__Z21gfx_get_palette_entrysPsS_S_(i, r, g, b); });
}
int16_t __real__Z21gfx_set_palette_entryssss(int16_t, int16_t, int16_t, int16_t);
int16_t __wrap__Z21gfx_set_palette_entryssss(int16_t i, int16_t r, int16_t g, int16_t b) {
  return logged("gfx_set_palette_entry" + args({i, r, g, b}),
                [&] { return __real__Z21gfx_set_palette_entryssss(i, r, g, b); });
}
int16_t __real__Z11mouse_resetv();
int16_t __wrap__Z11mouse_resetv() {
  return logged("mouse_reset()", [] { return __real__Z11mouse_resetv(); });
}
void __real__Z17mouse_set_x_rangess(int16_t, int16_t);
void __wrap__Z17mouse_set_x_rangess(int16_t a, int16_t b) {
  logged("mouse_set_x_range" + args({a, b}), [&] { __real__Z17mouse_set_x_rangess(a, b); });
}
void __real__Z17mouse_set_y_rangess(int16_t, int16_t);
void __wrap__Z17mouse_set_y_rangess(int16_t a, int16_t b) {
  logged("mouse_set_y_range" + args({a, b}), [&] { __real__Z17mouse_set_y_rangess(a, b); });
}
void __real__Z16draw_main_screenv();
void __wrap__Z16draw_main_screenv() {
  logged("draw_main_screen()", [] { __real__Z16draw_main_screenv(); });
}
int16_t __real__Z12gfx_load_pcxsPKcP5Images(int16_t, const char*, Image*, int16_t);
int16_t __wrap__Z12gfx_load_pcxsPKcP5Images(int16_t u, const char* file, Image* image, int16_t d) {
  return logged("gfx_load_pcx(" + std::string(file) + ")",
                [&] { return __real__Z12gfx_load_pcxsPKcP5Images(u, file, image, d); });
}
int16_t __real__Z14gfx_free_imageP5Image(Image*);
int16_t __wrap__Z14gfx_free_imageP5Image(Image* image) {
  // The address tells the shared sheet from any other image, whatever either holds at the time.
  return logged(image == &sheet_image ? "gfx_free_image(sheet_image)" : "gfx_free_image(other)",
                [&] { return __real__Z14gfx_free_imageP5Image(image); });
}
int16_t __real__Z18gfx_set_text_alignss(int16_t, int16_t);
int16_t __wrap__Z18gfx_set_text_alignss(int16_t h, int16_t v) {
  return logged("gfx_set_text_align" + args({h, v}),
                [&] { return __real__Z18gfx_set_text_alignss(h, v); });
}
int16_t __real__Z18gfx_set_back_colors(int16_t);
int16_t __wrap__Z18gfx_set_back_colors(int16_t c) {
  return logged("gfx_set_back_color" + args({c}),
                [&] { return __real__Z18gfx_set_back_colors(c); });
}
void __real__Z8hof_openPKcS0_(const char*, const char*);
void __wrap__Z8hof_openPKcS0_(const char* folder, const char* file) {
  // The folder is left out of the text; the start-up test checks it through game.hof_dir instead.
  logged("hof_open(" + std::string(file) + ")", [&] { __real__Z8hof_openPKcS0_(folder, file); });
}
void __real__Z8hof_reads(int16_t);
void __wrap__Z8hof_reads(int16_t s) {
  logged("hof_read" + args({s}), [&] { __real__Z8hof_reads(s); });
}
void __real__Z9hof_writes(int16_t);
void __wrap__Z9hof_writes(int16_t s) {
  logged("hof_write" + args({s}), [&] { __real__Z9hof_writes(s); });
}
void __real__Z9hof_closev();
void __wrap__Z9hof_closev() {
  logged("hof_close()", [] { __real__Z9hof_closev(); });
}
void __real__Z11drift_startv();
void __wrap__Z11drift_startv() {
  logged("drift_start()", [] { __real__Z11drift_startv(); });
}
void __real__Z10drift_stopv();
void __wrap__Z10drift_stopv() {
  logged("drift_stop()", [] { __real__Z10drift_stopv(); });
}
int16_t __real__Z15kbd_key_waitingv();
int16_t __wrap__Z15kbd_key_waitingv() {
  return logged("kbd_key_waiting()", [] { return __real__Z15kbd_key_waitingv(); });
}
int16_t __real__Z12kbd_read_keyv();
int16_t __wrap__Z12kbd_read_keyv() {
  return logged("kbd_read_key()", [] { return __real__Z12kbd_read_keyv(); });
}
}

namespace {

using Calls = std::vector<std::string>;

// This part is the same with or without a mouse. What follows mouse_reset() depends on whether one
// was found, so each test adds its own ending.
const Calls startup_calls_until_mouse = {
    "gfx_select_display(5)",
    "gfx_set_mode(1)",
    "snd_open(0)",
    "seed_random(0)",
    "getenv(CDTMP)",
    "vga_identity_attributes()",
    "vga_set_dac_block(program_palette, 0, 16)",
    "gfx_get_palette_entry(1)",
    "gfx_set_palette_entry(9, 0, 0, 42)",
    "mouse_reset()",
};

// The order matters to the tests as well: ShutdownRunsItsSevenStepsInOrder splits this list by
// index before kbd_key_waiting(), so a step added or moved here needs that split adjusted.
const Calls shutdown_calls = {
    "drift_stop()",      "hof_write(0)", "hof_close()",
    "kbd_key_waiting()", "snd_close(0)", "gfx_free_image(sheet_image)",
    "gfx_set_mode(0)",
};

Calls joined(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class StartupShutdown : public ScreenTest {
 protected:
  // Recording is switched on last, so that nothing the base fixture does is listed. TearDown()
  // switches it off first for the same reason.
  void SetUp() override {
    ScreenTest::SetUp();
    setenv("CDTMP", folder().string().c_str(), 1);
    calls.clear();
    recording = true;
  }
  void TearDown() override {
    recording = false;
    // The environment belongs to the whole process and would carry over into the next test.
    unsetenv("CDTMP");
    ScreenTest::TearDown();
  }
  std::uintmax_t hall_of_fame_bytes() const {
    std::error_code error;
    // With an error code file_size() does not throw, and a missing file counts as 0 bytes.
    const std::uintmax_t size = std::filesystem::file_size(folder() / "skran.hof", error);
    return error ? 0 : size;
  }
};

TEST_F(StartupShutdown, StartupRunsItsThirteenStepsInOrder) {
  provide("arrows.pcx");
  provide("icons.pcx");
  headless_key(300, 'x');  // typed during the pad's reveal
  // The low byte of 0x4800 is 0, so this one key takes two reads: 0 first, then 0x48.
  headless_key(10, 0x4800);
  ASSERT_EQ(game_startup(), 0);
  // Switched off before the checks, since kbd_key_waiting() is called again below and would be
  // listed.
  recording = false;
  // Start-up ends by emptying the keyboard: each key found waiting is read, and the last
  // kbd_key_waiting() finds none. The two keys above make three reads and four such questions.
  EXPECT_EQ(calls,
            joined({startup_calls_until_mouse,
                    {"mouse_set_x_range(0, 639)", "mouse_set_y_range(0, 479)", "draw_main_screen()",
                     "gfx_load_pcx(icons.pcx)", "gfx_set_text_align(2, 2)", "gfx_set_back_color(7)",
                     "hof_open(skran.hof)", "hof_read(0)", "drift_start()", "kbd_key_waiting()",
                     "kbd_read_key()",                       // 'x'
                     "kbd_key_waiting()", "kbd_read_key()",  // Up: 0, then
                     "kbd_key_waiting()", "kbd_read_key()",  // its scan code
                     "kbd_key_waiting()"}}));

  EXPECT_EQ(game.icons_loaded, 1);
  ASSERT_TRUE(game.hof_dir.has_value());
  EXPECT_EQ(*game.hof_dir, folder().string());
  EXPECT_EQ(kbd_key_waiting(), 0);
  EXPECT_EQ(timer_get_vector(), &drift_tick);
  for (int i = 0; i < 16; ++i) {
    // Entry 9 was changed on purpose by gfx_set_palette_entry(9, 0, 0, 42), so it no longer
    // matches the table.
    if (i == 9) continue;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(gfx_palette()[i][c], program_palette[i][c]) << i;
  }
  EXPECT_EQ(board_frame.y2, 463);
}

TEST_F(StartupShutdown, StartupWithoutMouseOrCdtmp) {
  headless_set_mouse_available(false);
  unsetenv("CDTMP");
  ASSERT_EQ(game_startup(), 0);
  recording = false;
  EXPECT_EQ(mouse_present, 0);
  // Without a mouse the two range calls drop out and the rest keeps its order. No key was typed,
  // so one kbd_key_waiting() is enough.
  EXPECT_EQ(calls,
            joined({startup_calls_until_mouse,
                    {"draw_main_screen()", "gfx_load_pcx(icons.pcx)", "gfx_set_text_align(2, 2)",
                     "gfx_set_back_color(7)", "hof_open(skran.hof)", "hof_read(0)", "drift_start()",
                     "kbd_key_waiting()"}}));
  EXPECT_FALSE(game.hof_dir.has_value());
}

// An empty CDTMP is no folder at all: the file goes to the current folder, never the root.
TEST_F(StartupShutdown, AnEmptyCdtmpIsTheCurrentFolder) {
  setenv("CDTMP", "", 1);
  // A file may already lie in the root from elsewhere, so its absence is checked at the end only
  // if it was absent before.
  const bool root_had_one = std::filesystem::exists("/skran.hof");
  ASSERT_EQ(game_startup(), 0);
  EXPECT_FALSE(game.hof_dir.has_value());
  // The size is read through folder(), so this holds only while that is the current folder. The
  // file already has its full size before shut-down writes it.
  EXPECT_EQ(hall_of_fame_bytes(), 846u);
  game_shutdown();
  if (!root_had_one) {
    EXPECT_FALSE(std::filesystem::exists("/skran.hof"));
  }
}

TEST_F(StartupShutdown, ShutdownRunsItsSevenStepsInOrder) {
  provide("icons.pcx");
  // Taken before start-up puts drift_tick in its place, to check that shut-down hands the timer
  // back.
  const TickHandler system_tick = timer_get_vector();
  ASSERT_EQ(game_startup(), 0);
  // The polling runs until the script is used up, which leaves the key waiting unread for
  // shut-down to find.
  headless_key(0, 'q');
  while (headless_script_left() > 0) kit_poll(true);
  // Drops the start-up calls, so the list holds shut-down alone.
  calls.clear();
  game_shutdown();
  recording = false;
  // The waiting key adds one question and one read after the first three steps; the rest of the
  // list then opens with the question that finds nothing.
  EXPECT_EQ(calls, joined({{shutdown_calls[0], shutdown_calls[1], shutdown_calls[2],
                            "kbd_key_waiting()", "kbd_read_key()"},
                           Calls(shutdown_calls.begin() + 3, shutdown_calls.end())}));
  EXPECT_EQ(timer_get_vector(), system_tick);
  EXPECT_EQ(hall_of_fame_bytes(), 846u);
  EXPECT_TRUE(sheet_image.pixels.empty());
}

TEST_F(StartupShutdown, StartGameResetsTheGameButNotTheRest) {
  // Each field gets a value that start_game() would not set, so a field it leaves alone can be
  // told from one it resets. The heap has to survive because clearing the board is the work of
  // start_level(), which also raises the level from 0 to 1.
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
  // The sheet holds 17 x 17 pictures, four across and two down, which gives 68 x 34. The last two
  // cases miss that by a single row or column.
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
    // The case before may have left its file here, and the one named "no file" must find none.
    std::filesystem::remove(folder() / "icons.pcx");
    if (c.width == 68 && c.height == 34) {
      provide("icons.pcx");
    } else if (c.width > 0) {
      const std::vector<uint8_t> pixels(static_cast<size_t>(c.width * c.height), 2);
      ASSERT_TRUE(pcx_write("icons.pcx", c.width, c.height, pixels.data(), true));
    }
    headless_reset();
    headless_set_data_dir("");
    // Set beforehand, so that a 0 afterwards must have been written by start-up and not left over.
    game.icons_loaded = 1;
    ASSERT_EQ(game_startup(), 0);
    EXPECT_EQ(game.icons_loaded, c.loaded);
    // A sheet of the wrong size is refused for drawing but keeps its pixels: 68 x 33 leaves 2244
    // of them. Without a file the product is 0.
    EXPECT_EQ(sheet_image.pixels.size(), static_cast<size_t>(c.width * c.height));

    ScreenModel m;
    // The model copies the screen as start-up left it, then gets the expected picture. Only after
    // that does draw_cell() paint the real one, so the two are made independently.
    model_from_screen(m);
    if (c.loaded) {
      m.image(sheet_image, 0, 0, 15, 15, 17, 17);
    } else {
      m.text(6, 19, 15, "G", 0, 7);
    }
    draw_cell(0, 0, Picture::Grindle, 0);
    EXPECT_TRUE(screen_matches(m, 14, 14, 33, 33));
    game_shutdown();
    // Start-up changes the frame, whose y2 ends at 463, so it is put back by hand before the next
    // round.
    board_frame = {14, 14, 482, 464};
  }
}

TEST_F(StartupShutdown, NoDisplayEndsWithStatusOneAndNothingElse) {
  headless_set_display_available(false);
  EXPECT_EQ(skrandel_main(), 1);
  // The failed first call is the whole list: neither the other start-up steps nor any part of
  // shut-down may run.
  EXPECT_EQ(calls, Calls{"gfx_select_display(5)"});
}

// A window close ends the game as Esc does and leaves through the normal shut-down, wherever
// the program waits.
class Quitting : public StartupShutdown {
 protected:
  // The program runs from start to end inside this call, so a test must queue its probes and the
  // quit beforehand.
  void expect_normal_end() {
    provide("arrows.pcx");
    provide("icons.pcx");
    EXPECT_EQ(skrandel_main(), 0);
    recording = false;
    // Guards the subtraction below, which would step in front of the list if it were shorter than
    // the shut-down.
    ASSERT_GE(calls.size(), shutdown_calls.size());
    // Only the tail is compared, since what comes before it depends on where the quit struck.
    EXPECT_EQ(Calls(calls.end() - static_cast<long>(shutdown_calls.size()), calls.end()),
              shutdown_calls);
    EXPECT_EQ(hall_of_fame_bytes(), 846u);
  }
};

TEST_F(Quitting, DuringTheRevealFinishesThePictureAtOnce) {
  bool revealing = false;
  // The pad's picture is 120 wide, so an x2 of 119 shows that the shared image holds the pad and
  // not the 68-wide icon sheet. Without this probe the test could pass with the quit landing
  // outside the reveal.
  headless_call(150, [&] { revealing = sheet_image.x2 == 119 && !sheet_image.pixels.empty(); });
  headless_quit(50);
  expect_normal_end();
  EXPECT_TRUE(revealing);
  // Shut-down has freed the shared image, so the pad is loaded again to compare with. At (506,
  // 347) its 120 x 120 pixels reach to (625, 466).
  Image pad;
  ASSERT_EQ(gfx_load_pcx(0, "arrows.pcx", &pad, 5), 5);
  ScreenModel m;
  m.image(pad, 0, 0, 506, 347, 120, 120);
  EXPECT_TRUE(screen_matches(m, 506, 347, 625, 466)) << "the pad's picture is whole";
}

TEST_F(Quitting, WhileWaitingForACommand) {
  bool playing = false;
  // Sampled while the program runs, because the state after its end no longer tells. Level 1 in
  // normal mode means the first level has been started and play is under way.
  headless_call(4000, [&] { playing = game.level == 1 && game.mode == Mode::Normal; });
  headless_quit(10);
  expect_normal_end();
  EXPECT_TRUE(playing);
}

}  // namespace
