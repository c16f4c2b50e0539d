// What the player sees and hears over a few scripted games on the headless host, as one digest
// a game: every presented frame (its colour indices, palette and pointer) and every sample of
// sound. Two builds that print the same lines showed the same frames and played the same sound.
//   build/default/bench/frames_and_sound
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/options.h"
#include "game/program.h"
#include "hosts/headless/host_headless.h"
#include "input/keys.h"
#include "kit/gfx.h"
#include "screens/main_screen.h"
#include "ui/widgets.h"

namespace {

constexpr uint64_t fnv_basis = 14695981039346656037u;
constexpr uint64_t fnv_prime = 1099511628211u;
constexpr int events_per_game = 600;
constexpr int64_t a_calendar_second = 1700000000;
constexpr int left_shift = 2;

struct Digest {
  uint64_t hash = fnv_basis;
  void add(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * fnv_prime;
  }
};

struct Game {
  const char* name;
  uint32_t script_seed;
  int chosen_seed;     // 0: the seed from the clock
  const char* replay;  // a recorded game shown in the window instead, or nullptr
};

constexpr Game games[] = {
    {"keys and clicks", 1, 4242, nullptr},      {"another board", 2, 77, nullptr},
    {"the clock's seed", 3, 0, nullptr},        {"long play", 4, 31337, nullptr},
    {"teleports shown", 0, 0, "teleports.skr"}, {"heaps shown", 0, 0, "heap-pushes.skr"},
};

// Keys a player types, the Shift-held ones among them, and clicks on the board, the aids and
// the pad; never Esc, E or the Exit button, so each game goes on until the script is done.
void script_game(uint32_t seed) {
  std::mt19937 random(seed);
  const auto below = [&random](int n) {
    return static_cast<int>(random() % static_cast<uint32_t>(n));
  };
  static const uint16_t keys[] = {'1', '2', '3', '4', '5',  '6',       '7',           '8', '9',
                                  '1', '2', '3', '4', '6',  '7',       '8',           '9', 'T',
                                  'S', 'L', 'O', 'Q', 'A',  'B',       'C',           ' ', key::up,
                                  'n', 'x', 'y', 'z', '\r', key::left, key::page_down};
  const Rect* const areas[] = {&board_frame, &aid_group.bounds, &pad_group.bounds};
  for (int i = 0; i < events_per_game; ++i) {
    const auto after_ms = static_cast<uint32_t>(40 + below(400));
    if (below(5) == 0) {
      const Rect& area = *areas[below(3)];
      const int x = area.x1 + below(area.x2 - area.x1 + 1);
      const int y = area.y1 + below(area.y2 - area.y1 + 1);
      headless_click(after_ms, x, y);
    } else {
      const int shift = below(8) == 0 ? left_shift : 0;
      headless_key(after_ms, keys[below(static_cast<int>(std::size(keys)))], shift);
      if (shift != 0) headless_shift(10, 0);
    }
  }
  headless_key(500, key::escape);
}

// A recording shown at a quicker pace, paused and stepped a while, then left.
void script_playback() {
  headless_key(100, '+');
  headless_key(100, '+');
  headless_key(3000, ' ');
  for (int i = 0; i < 5; ++i) headless_key(200, key::right);
  headless_key(200, ' ');
  headless_key(60000, key::escape);
}

// One game, from a fresh start of the program's state.
void play_and_print(const Game& game, const std::filesystem::path& folder) {
  setenv("CDTMP", folder.c_str(), 1);
  headless_reset();
  headless_set_calendar_seconds(a_calendar_second);
  Digest frames;
  int presents = 0;
  headless_on_present([&] {
    ++presents;
    frames.add(headless_frame(), static_cast<size_t>(screen_width * screen_height));
    frames.add(&headless_palette()[0][0], 16 * 3);
    const uint8_t pointer = headless_pointer_visible() ? 1 : 0;
    frames.add(&pointer, 1);
  });
  headless_keep_audio(true);
  GameOptions options;
  if (game.replay != nullptr) {
    options.replay = std::string(SKRANDEL_SOURCE_DIR "/tests/replay/games/") + game.replay;
    script_playback();
  } else {
    script_game(game.script_seed);
    options.seed = game.chosen_seed;
  }
  const int status = program_main(options);
  const std::vector<int16_t>& samples = headless_audio_samples();
  Digest sound;
  sound.add(reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * sizeof(int16_t));
  std::printf("%-18s exit %d  frames %6d %016" PRIx64 "  samples %9zu %016" PRIx64 "\n", game.name,
              status, presents, frames.hash, samples.size(), sound.hash);
  std::fflush(stdout);
}

}  // namespace

int main() {
  int failures = 0;
  for (const Game& game : games) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("skrandel-frames-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const pid_t child = fork();
    if (child == 0) {
      play_and_print(game, folder);
      _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "%s: the game did not run to its end\n", game.name);
      ++failures;
    }
    std::filesystem::remove_all(folder);
  }
  return failures == 0 ? 0 : 1;
}
