// A bot that plays whole games through the keyboard buffer and the mouse, with a simple
// strategy and random use of every other command, checking what a player relies on.
//   SKRANDEL_SOAK_GAMES=10000 ctest -R Soak   (the default is a short run)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "game/main_loop.h"
#include "game/program.h"
#include "halloffame/hof_file.h"
#include "hosts/headless/host_headless.h"
#include "rules/state.h"
#include "screens/main_screen.h"
#include "sound/speaker.h"
#include "ui/widgets.h"

namespace {

struct Soak {
  std::mt19937 rng;
  int games_wanted = 0;
  int games_seen = 0;
  int steps = 0;
  int last_level = 0;
  int32_t last_score = 0;
  int mismatch_steps = 0;
  std::string hof_path;
  std::string failure;  // the first broken invariant
};

Soak soak;

int chance(int n) { return static_cast<int>(soak.rng() % static_cast<unsigned>(n)); }

void fail(const std::string& what) {
  if (soak.failure.empty()) {
    soak.failure = what + " (game " + std::to_string(soak.games_seen) + ", step " +
                   std::to_string(soak.steps) + ")";
  }
}

int grindles_on_board() {
  int count = 0;
  for (Cell cell : board.cells) {
    if (cell == Cell::Grindle) ++count;
    if (cell < Cell::Empty || cell > Cell::Grindle) fail("a drawing-only code on the board");
  }
  return count;
}

void check_hall_of_fame() {
  bool empty_seen = false;
  for (int i = 0; i < 10; ++i) {
    const int32_t score = hof.entries[i].score;
    if (score == 0) empty_seen = true;
    if (score != 0 && empty_seen) fail("a real entry below an empty slot");
    if (i > 0 && score > hof.entries[i - 1].score) fail("hall of fame out of order");
  }
  struct stat file {};
  if (stat(soak.hof_path.c_str(), &file) != 0 || file.st_size != hof_file_bytes) {
    fail("skran.hof is not 846 bytes");
  }
}

// The step that leaves the player farthest from danger: never next to a Grindle after the
// Grindles' move if that can be helped, heaps pushed where they can go.
int safest_step() {
  static const int dx[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
  static const int dy[9] = {1, 1, 1, 0, 0, 0, -1, -1, -1};  // keys 1..9 on the keypad
  int best = -1, best_score = -1000000;
  for (int k = 0; k < 9; ++k) {
    const int x = game.player_x + dx[k], y = game.player_y + dy[k];
    if (!board_contains(x, y)) continue;
    const Cell target = board_cell_at(x, y);
    if (target == Cell::Grindle) continue;
    if (target == Cell::Heap) {
      const int bx = x + dx[k], by = y + dy[k];
      if ((dx[k] == 0 && dy[k] == 0) || !board_contains(bx, by) ||
          board_cell_at(bx, by) != Cell::Empty) {
        continue;
      }
    }
    int nearest = 1000, close = 0;
    for (int gx = 0; gx < board_columns; ++gx) {
      for (int gy = 0; gy < board_rows; ++gy) {
        if (board_cell_at(gx, gy) != Cell::Grindle) continue;
        const int d = std::max(std::abs(gx - x), std::abs(gy - y));
        nearest = std::min(nearest, d);
        if (d <= 2) ++close;
      }
    }
    if (nearest <= 1) continue;  // caught before anything moves
    int heaps = 0;               // a heap beside the player is a wall the Grindles break on
    for (int hx = x - 1; hx <= x + 1; ++hx) {
      for (int hy = y - 1; hy <= y + 1; ++hy) {
        if (board_contains(hx, hy) && board_cell_at(hx, hy) == Cell::Heap) {
          ++heaps;
        }
      }
    }
    const int score =
        (nearest == 2 ? -100 * close : 0) + std::min(nearest, 6) * 10 + heaps * 8 + chance(5);
    if (score > best_score) {
      best_score = score;
      best = k;
    }
  }
  return best;
}

void schedule_next();

void click_button(const ButtonGroup& g, int index) {
  const int col = index % g.columns;
  const int row = index / g.columns;
  const int x = g.bounds.x1 + col * g.cell_width + g.cell_width / 2;
  const int y = g.bounds.y1 + row * g.cell_height + g.cell_height / 2;
  headless_click(5, x, y);
}

void bot_step() {
  ++soak.steps;
  // A new game has begun when the level or the score went back.
  if (game.level < soak.last_level ||
      (game.level == soak.last_level && game.score < soak.last_score)) {
    if (game.level != 1 || game.score != 0) fail("a new game did not start at level 1 with 0");
    ++soak.games_seen;
    check_hall_of_fame();
  }
  soak.last_level = game.level;
  soak.last_score = game.score;
  // A crash click waiting for the tune before it sits between the board change and the
  // count's update, so only a difference that lasts into the next step is a fault.
  const int on_board_now = grindles_on_board();
  const bool scoring = game.mode == Mode::SonicBlast || sound_notes_left() > 0;
  if (game.level > 0 && !scoring && on_board_now != game.grindles_left) {
    if (soak.mismatch_steps++ > 0) {
      fail("Grindles on the board (" + std::to_string(on_board_now) +
           ") differ from grindles_left (" + std::to_string(game.grindles_left) + "), mode " +
           std::to_string(static_cast<int>(game.mode)) + ", level " + std::to_string(game.level));
    }
  } else {
    soak.mismatch_steps = 0;
  }
  if (soak.games_seen >= soak.games_wanted || !soak.failure.empty()) {
    headless_key(10, 27);  // Esc: leave the program through its shut-down
    return;
  }

  const int roll = chance(1000);
  if (roll < 15) {
    headless_key(5, static_cast<uint16_t>("abcABC"[chance(6)]));  // a card; the next key closes it
  } else if (roll < 25) {
    headless_key(5, 'q');
  } else if (roll < 28) {
    headless_key(5, 'n');
  } else if (roll < 33) {
    headless_key(5, 'l');
  } else if (roll < 45) {
    headless_key(5, 'o');
  } else if (roll < 60) {
    headless_key(5, 13);  // finishes a name being typed; nothing in play
  } else if (roll < 80) {
    const int x = chance(board_columns);
    const int y = chance(board_rows);
    headless_click(5, board_frame.x1 + 18 * x + 9, board_frame.y1 + 18 * y + 9);
  } else if (roll < 95) {
    click_button(pad_group, chance(9));
  } else if (roll < 110) {
    const int index = chance(10);
    if (index < 4) {
      click_button(aid_group, index);
    } else if (index != 5) {  // never Exit: the bot decides when the program ends
      click_button(command_group, index - 4);
    }
  } else {
    const int step = safest_step();
    if (step < 0) {
      headless_key(5, game.sonic_count > 0 ? 's' : 't');
    } else {
      static const uint16_t arrows[9] = {0x4F00, 0x5000, 0x5100, 0x4B00, 0,
                                         0x4D00, 0x4700, 0x4800, 0x4900};
      uint16_t code = static_cast<uint16_t>('1' + step);
      if (step != 4 && chance(2) == 0) code = arrows[step];
      if (step == 4 && chance(2) == 0) code = ' ';
      const int shift = chance(12) == 0 ? 1 + chance(2) : 0;
      headless_key(5, code, shift);
      if (shift != 0) headless_shift(40, 0);
    }
  }
  schedule_next();
}

void schedule_next() { headless_call(static_cast<uint32_t>(20 + chance(60)), bot_step); }

TEST(Soak, BotPlaysWholeGamesAndTheInvariantsHold) {
  const char* wanted = std::getenv("SKRANDEL_SOAK_GAMES");
  soak.games_wanted = wanted != nullptr ? std::atoi(wanted) : 60;
  const char* seed = std::getenv("SKRANDEL_SOAK_SEED");
  soak.rng.seed(seed != nullptr ? static_cast<unsigned>(std::atoi(seed)) : 12345u);

  char dir_template[] = "/tmp/skrandel-soak-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  setenv("CDTMP", dir_template, 1);
  soak.hof_path = std::string(dir_template) + "/skran.hof";
  ASSERT_EQ(chdir(dir_template), 0);  // no pictures here: the text glyphs get exercised too
  headless_set_data_dir(chance(3) == 0 ? "" : SKRANDEL_SOURCE_DIR "/data");
  headless_set_calendar_seconds(1700000000 + static_cast<int64_t>(soak.rng() % 100000));

  headless_call(1500, bot_step);
  const int status = program_main();

  EXPECT_EQ(status, 0);
  EXPECT_EQ(soak.failure, "");
  EXPECT_GE(soak.games_seen, soak.games_wanted);
  check_hall_of_fame();
  EXPECT_EQ(soak.failure, "");
  std::printf("games %d, steps %d, best %d\n", soak.games_seen, soak.steps, hof.entries[0].score);
}

}  // namespace
