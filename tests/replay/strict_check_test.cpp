// Files the game can never write, each consistent in itself (the figures are what the commands
// play to, the checksum is mended): every reader refuses them with one line, through the same
// function --check-replay, --replay and the page's #replay= go through.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "replay/check_replay.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "rules/actions.h"
#include "rules/advance.h"
#include "rules/daily.h"
#include "rules/level.h"
#include "rules/state.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t a_noon = 1767528000;  // 2027-01-04 12:00:00 UTC, "today"
constexpr int64_t hour_s = 3600;

Replay recorded(const std::string& name) {
  std::ifstream in(SKRANDEL_SOURCE_DIR "/tests/replay/games/" + name, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  Replay replay;
  std::string problem;
  EXPECT_TRUE(replay_decode(bytes.data(), bytes.size(), replay, problem)) << problem;
  return replay;
}

// The figures set to what the commands play to, as a forger would: read as an ordinary game
// (whose counts are free), so the strict check is the only thing that can refuse it.
Replay consistent(Replay replay) {
  Replay ordinary = replay;
  ordinary.flags = 0;
  replay.result = replay_play_back(ordinary).result;
  return replay;
}

// What the program prints on stderr for the file, or "" when it takes it.
std::string refusal_of(const Replay& replay) {
  // Test processes started in the same moment share gtest's seed: the name's part is drawn.
  static const std::string own_part = std::to_string(std::random_device{}());
  const fs::path path = fs::temp_directory_path() / ("skrandel-strict-" + own_part + ".skr");
  {
    const std::vector<uint8_t> bytes = replay_encode(replay);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::FILE* err = std::tmpfile();
  EXPECT_NE(err, nullptr);
  const bool taken = replay_load_checked(path.string(), err).has_value();
  std::rewind(err);
  char line[512] = {};
  const bool said = std::fgets(line, sizeof line, err) != nullptr;
  const bool said_more = std::fgetc(err) != EOF;
  std::fclose(err);
  fs::remove(path);
  EXPECT_EQ(taken, !said);
  EXPECT_FALSE(said_more) << "more than one line";
  if (!said) return "";
  const std::string text = line;
  const size_t problem_at = text.find(".skr: ");
  return problem_at == std::string::npos ? text : text.substr(problem_at + 6);
}

Replay with_count(Replay replay, uint64_t draws) {
  for (ReplayItem& item : replay.items) {
    if (item.is_gap) {
      item.gap = draws;
      break;
    }
  }
  return replay;
}

Replay daily_at(Replay replay, int64_t started_s, int seed) {
  replay.flags = replay_flag::chosen_seed | replay_flag::daily;
  replay.started_s = started_s;
  replay.seed = static_cast<uint32_t>(seed);
  return replay;
}

Replay chosen(uint32_t seed) {
  Replay replay = recorded("chosen-seed.skr");
  replay.seed = seed;
  return replay;
}

struct Forgery {
  const char* what;
  Replay replay;
  std::string refusal;  // "" for a file the game can write
};

TEST(StrictCheck, FilesTheGameNeverWritesAreRefusedWithOneLine) {
  const Replay daily = recorded("board-of-the-day.skr");
  const int seed = static_cast<int>(daily.seed);
  const int64_t next_midnight = daily.started_s - daily_utc_second_of_day(daily.started_s) + 86400;
  const std::string wrong_day = "impossible: a board of the day whose seed " +
                                std::to_string(seed) + " is not the seed of its start's date\n";
  Replay daily_only = daily;
  daily_only.flags = replay_flag::daily;

  const std::vector<Forgery> forgeries = {
      {"a count in a chosen-seed game", with_count(recorded("chosen-seed.skr"), 7),
       "impossible: a count of draws for show with a chosen seed\n"},
      {"a count in a daily game", with_count(daily, 1),
       "impossible: a count of draws for show with a chosen seed\n"},
      {"its seed on the day after", daily_at(daily, next_midnight + 12 * hour_s, seed), wrong_day},
      {"its seed in the next day's first hour", daily_at(daily, next_midnight + hour_s - 1, seed),
       ""},
      {"its seed just after that hour", daily_at(daily, next_midnight + hour_s, seed), wrong_day},
      {"its seed the day before", daily_at(daily, next_midnight - 86400 - 1, seed), wrong_day},
      {"a start at the end of time", daily_at(daily, std::numeric_limits<int64_t>::min(), seed),
       wrong_day},
      {"the daily flag alone", daily_only,
       "impossible: a board of the day without its chosen seed\n"},
      {"chosen seed 0", chosen(0), "impossible: a chosen seed outside 1-65535 (0)\n"},
      {"chosen seed 65536", chosen(65536), "impossible: a chosen seed outside 1-65535 (65536)\n"},
  };
  for (const Forgery& forgery : forgeries) {
    SCOPED_TRACE(forgery.what);
    EXPECT_EQ(refusal_of(consistent(forgery.replay)), forgery.refusal);
  }
}

// A forger's bot: it sees the board, and before every Teleport picks the count of draws that
// lands it where no Grindle can reach it, so it never dies. An honest game with a chosen seed
// has no such choice: its every count is 0.
class Forger {
 public:
  Forger(uint32_t seed, int64_t started_s) {
    replay_.flags = 0;
    replay_.seed = seed;
    replay_.started_s = started_s;
  }

  Replay forge(int levels) {
    const GameState kept_game = game;
    const Board kept_board = board;
    random_set_draw_watch(move_sequence);
    game = GameState{};
    game.seed = replay_.seed;
    first_board_ = true;
    level_start();
    while (game.level <= levels && take_turn()) {
    }
    random_set_draw_watch(nullptr);
    game = kept_game;
    board = kept_board;
    replay_.items.push_back(command(TurnCommand::GiveUp));
    replay_ = consistent(replay_);
    return replay_;
  }

 private:
  static ReplayItem command(TurnCommand c) {
    ReplayItem item;
    item.command = c;
    return item;
  }

  static void move_sequence() {
    if (first_board_) {
      first_board_ = false;
      return;
    }
    game.seed = random_sequence_after(game.seed, count_);
  }

  // The command and its turn; true when the player is safe after the Grindles moved.
  static bool try_turn(TurnCommand c, uint64_t count) {
    count_ = count;
    game.mode = Mode::Normal;
    if (!command_carry_out(c)) return false;
    game.prev_x = game.player_x;
    game.prev_y = game.player_y;
    if (advance_grindles()) return game.mode != Mode::GameOver;
    return !board_grindle_beside_player();
  }

  bool take_turn() {
    const GameState before_game = game;
    const Board before_board = board;
    constexpr uint64_t counts_tried = 400;
    for (const TurnCommand c : {TurnCommand::Stay, TurnCommand::Teleport}) {
      const uint64_t counts = c == TurnCommand::Teleport ? counts_tried : 1;
      for (uint64_t count = 0; count < counts; ++count) {
        if (try_turn(c, count)) {
          if (c == TurnCommand::Teleport) replay_.items.push_back(gap(count));
          replay_.items.push_back(command(c));
          if (game.grindles_left <= 0) next_level();
          return true;
        }
        game = before_game;
        board = before_board;
      }
    }
    return false;
  }

  void next_level() {
    level_end();
    count_ = 0;
    replay_.items.push_back(gap(0));
    level_start();
  }

  static ReplayItem gap(uint64_t draws) {
    ReplayItem item;
    item.is_gap = true;
    item.gap = draws;
    return item;
  }

  Replay replay_;
  static inline bool first_board_ = true;
  static inline uint64_t count_ = 0;
};

TEST(StrictCheck, AForgerWhoChoosesTheCountsGetsNowhereOnTheBoardOfTheDay) {
  constexpr int forged_levels = 6;
  Forger forger(static_cast<uint32_t>(daily_seed(a_noon)), a_noon);
  Replay forged = forger.forge(forged_levels);
  ASSERT_GT(forged.result.level, forged_levels) << "the forger itself failed";
  EXPECT_EQ(refusal_of(forged), "") << "as an ordinary game its counts are the drift's";

  forged.flags = replay_flag::chosen_seed | replay_flag::daily;
  EXPECT_EQ(refusal_of(forged), "impossible: a count of draws for show with a chosen seed\n");
}

TEST(StrictCheck, TheScoreStopsAtThe32BitRangeAndSaysSo) {
  const GameState kept = game;
  game = GameState{};
  game.score = std::numeric_limits<int>::max() - 15;
  state_add_points(10);
  EXPECT_EQ(game.score, std::numeric_limits<int>::max() - 5);
  EXPECT_FALSE(game.score_out_of_range);
  state_add_points(100LL * 21'000'000);  // a bonus of a level beyond any file's reach
  EXPECT_EQ(game.score, std::numeric_limits<int>::max());
  EXPECT_TRUE(game.score_out_of_range);
  game = kept;
}

}  // namespace
