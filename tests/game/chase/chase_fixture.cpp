/*
 * Lets the chase tests start the program on the headless host and read back what it drew and
 * sounded. An observer hooked to the board's drawing appends squares to one shared list, which
 * note_draws empties, so note_draws must come before the action under test. Crash clicks are
 * worked out from virtual time, and button states from a single pixel of the face.
 */
#include "chase_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "game/main_loop.h"
#include "hosts/headless/host_headless.h"
#include "kit/gfx.h"
#include "rules/state.h"
#include "screens/board_render.h"
#include "sound/speaker.h"

namespace {

std::vector<DrawnSquare> recorded;

void note_draw(int x, int y, Picture picture, bool absolute) {
  if (!absolute) recorded.push_back({x, y, picture});
}

// Tune 0 is one sixty-fourth note at 255 quarter notes a minute.
constexpr double click_ms = 60000.0 / 255.0 / 16.0;

}  // namespace

void note_draws() {
  recorded.clear();
  draw_cell_observer = note_draw;
}

const std::vector<DrawnSquare>& drawn_squares() { return recorded; }

std::string drawn_text() { return squares_as_text(recorded); }

std::string use_fresh_hof_dir() {
  // Made once a process: later calls return the same directory.
  static std::string dir;
  if (!dir.empty()) return dir;
  char pattern[] = "/tmp/chase-hof-XXXXXX";
  const char* made = mkdtemp(pattern);
  EXPECT_NE(made, nullptr);
  dir = made ? made : "";
  setenv("CDTMP", dir.c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  });
  return dir;
}

void start_program() {
  use_fresh_hof_dir();
  headless_reset();
  ASSERT_EQ(game_startup(), 0);
}

int crash_clicks_during(const std::function<void()>& action) {
  sound_stop();
  const uint64_t start_ms = headless_now_ms();
  action();
  if (sound_notes_left() == 0) return 0;
  const double waited_ms = static_cast<double>(headless_now_ms() - start_ms);
  // The first click costs no wait and each later one about 14.7 ms, so 29.4 ms waited means three
  // clicks.
  return 1 + static_cast<int>(std::lround(waited_ms / click_ms));
}

uint8_t aid_button_face(int index) { return kit_pixel(506 + 3, 230 + 25 * index + 3); }

uint8_t command_button_face(int index) {
  return kit_pixel(506 + 60 * (index % 2) + 3, 130 + 25 * (index / 2) + 3);
}
