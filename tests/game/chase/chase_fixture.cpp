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

void record_draws() {
  recorded.clear();
  draw_cell_observer = note_draw;
}

const std::vector<DrawnSquare>& drawn_squares() { return recorded; }

std::string drawn_text() {
  static const char letters[] = "EHGPZUDLR";
  std::string text;
  for (const DrawnSquare& d : recorded) {
    if (!text.empty()) text += "  ";
    text += std::to_string(d.x) + "," + std::to_string(d.y) + " ";
    const int code = static_cast<int>(d.code);
    text += (code >= 0 && code <= 8) ? letters[code] : '?';
  }
  return text;
}

void place_board(int ox, int oy, const std::vector<std::string>& rows) {
  for (Cell& cell : board.cells) cell = Cell::Empty;
  game.grindles_left = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const int x = ox + static_cast<int>(c);
      const int y = oy + static_cast<int>(r);
      ASSERT_TRUE(on_board(x, y)) << "square " << x << "," << y;
      switch (rows[r][c]) {
        case 'G':
          cell_at(x, y) = Cell::Grindle;
          ++game.grindles_left;
          break;
        case '#':
          cell_at(x, y) = Cell::Heap;
          break;
        case '@':
          game.player_x = game.prev_x = x;
          game.player_y = game.prev_y = y;
          break;
        default:
          break;
      }
    }
  }
}

std::vector<std::string> board_window(int ox, int oy, int width, int height) {
  std::vector<std::string> rows;
  for (int y = oy; y < oy + height; ++y) {
    std::string row;
    for (int x = ox; x < ox + width; ++x) {
      const Cell cell = cell_at(x, y);
      if (x == game.player_x && y == game.player_y && cell == Cell::Empty) {
        row += '@';
      } else {
        row += cell == Cell::Empty     ? '.'
               : cell == Cell::Heap    ? '#'
               : cell == Cell::Grindle ? 'G'
                                       : '?';
      }
    }
    rows.push_back(row);
  }
  return rows;
}

int pieces_outside(int ox, int oy, int width, int height) {
  int count = 0;
  for (int x = 0; x < board_columns; ++x) {
    for (int y = 0; y < board_rows; ++y) {
      const bool inside = x >= ox && x < ox + width && y >= oy && y < oy + height;
      if (!inside && cell_at(x, y) != Cell::Empty) ++count;
    }
  }
  return count;
}

std::string use_fresh_hof_dir() {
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
  return 1 + static_cast<int>(std::lround(waited_ms / click_ms));
}

uint8_t aid_button_face(int index) { return kit_pixel(506 + 3, 230 + 25 * index + 3); }

uint8_t command_button_face(int index) {
  return kit_pixel(506 + 60 * (index % 2) + 3, 130 + 25 * (index / 2) + 3);
}
