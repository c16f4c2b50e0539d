// The whole program records its games: a file per game in the replays folder beside the hall of
// fame, up to date after every turn, the same game from a chosen seed whatever the timing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "game/options.h"
#include "game/program.h"
#include "hosts/headless/host_headless.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "replay/replay_store.h"
#include "rules/state.h"

namespace {

namespace fs = std::filesystem;

// mkdtemp fills in the X's in place, which is why the pattern is a writable array and not a
// literal. The name comes back as a string copy, since the array dies with the call.
std::string fresh_dir() {
  char dir[] = "/tmp/skrandel-replays-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  return dir;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string text_of(const fs::path& path) {
  const std::vector<uint8_t> bytes = bytes_of(path);
  return std::string(bytes.begin(), bytes.end());
}

// A replay's name: the start's stamp, eight hex digits drawn at random, then its ending.
bool named(const fs::path& file, const std::string& stamp, const std::string& ending) {
  return std::regex_match(file.filename().string(),
                          std::regex(stamp + "-[0-9a-f]{8}" + ending + "\\.skr"));
}

std::vector<fs::path> replays_in(const std::string& dir) {
  std::vector<fs::path> found;
  std::error_code error;
  // With the error code a missing replays folder ends the loop at once instead of throwing, so a
  // program that recorded nothing shows up as a count of 0.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir + "/replays", error)) {
    found.push_back(entry.path());
  }
  // Directory order is unspecified. The names start with date and time, so sorting gives the tests
  // a fixed order to index into.
  std::sort(found.begin(), found.end());
  return found;
}

// What a game looked like at a moment: its figures and its board, as text.
std::string snapshot() {
  std::string text = "level " + std::to_string(game.level) + " score " +
                     std::to_string(game.score) + " at " + std::to_string(game.player_x) + "," +
                     std::to_string(game.player_y) + "\n";
  // One digit for each cell, its enum value added to '0', so two boards compare as plain strings.
  for (Cell cell : board.cells) text += static_cast<char>('0' + static_cast<int>(cell));
  return text;
}

// snapshot() reads the globals, so the outcome is put into game and board for the call and the
// kept copies go back afterwards. The cut at the first newline drops the whole line of figures,
// leaving the newline and the board; callers cut their saved text at the same place before
// comparing.
std::string snapshot_of(const PlaybackOutcome& outcome) {
  const GameState kept_game = game;
  const Board kept_board = board;
  game.level = outcome.result.level;
  game.score = outcome.result.score;
  board = outcome.board;
  std::string text = snapshot();
  game = kept_game;
  board = kept_board;
  return text.substr(text.find('\n'));  // the player's square is not in an outcome
}

// Called from inside the child, whose game and board the parent cannot see, so a file carries them
// across. The temporary stream closes at the end of the statement, so the text is written out
// before the caller goes on, even to a SIGKILL.
void save_snapshot(const std::string& path) { std::ofstream(path, std::ios::binary) << snapshot(); }

PlaybackOutcome played(const fs::path& path) {
  const std::vector<uint8_t> bytes = bytes_of(path);
  Replay replay;
  PlaybackOutcome outcome;
  if (!replay_decode(bytes.data(), bytes.size(), replay, outcome.problem)) return outcome;
  return replay_play_back(replay);
}

// Runs the whole program in a child process in dir; returns its wait status. Its stderr goes
// to dir/stderr.
int run_copy(const std::string& dir, const GameOptions& options,
             const std::function<void()>& script) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    setenv("CDTMP", dir.c_str(), 1);
    if (chdir(dir.c_str()) != 0) _exit(90);
    if (std::freopen((dir + "/stderr").c_str(), "w", stderr) == nullptr) _exit(92);
    headless_reset();
    headless_set_data_dir(SKRANDEL_SOURCE_DIR "/data");
    headless_set_calendar_seconds(1766000000);
    script();
    _exit(program_main(options));
  }
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

// Seed 0, the default, means that no seed is chosen.
GameOptions recording(int seed = 0) {
  GameOptions options;
  options.record = true;
  options.seed = seed;
  return options;
}

// The key of the step that keeps farthest from the Grindles (a Teleport when none is safe).
uint16_t safe_key() {
  static const uint16_t keys[9] = {'7', '8', '9', '4', '5', '6', '1', '2', '3'};
  int best = -1, best_distance = 1;
  for (int k = 0; k < 9; ++k) {
    const int x = game.player_x + k % 3 - 1, y = game.player_y + k / 3 - 1;
    if (!board_contains(x, y) || (k != 4 && board_cell_at(x, y) != Cell::Empty)) continue;
    int nearest = 100;
    for (int gx = 0; gx < board_columns; ++gx) {
      for (int gy = 0; gy < board_rows; ++gy) {
        if (board_cell_at(gx, gy) == Cell::Grindle) {
          nearest = std::min(nearest, std::max(std::abs(gx - x), std::abs(gy - y)));
        }
      }
    }
    if (nearest > best_distance) {
      best_distance = nearest;
      best = k;
    }
  }
  return best < 0 ? 't' : keys[best];
}

// Plays the plan one key every pause_ms: "." a safe step, "T" a Teleport, "S" a Sonic blast,
// "R" a safe step repeated with Shift; then `after`.
void drive(const std::string& plan, uint32_t pause_ms, std::function<void()> after, size_t at = 0) {
  // Each call plays one key and then queues the next call, because safe_key() must read the board
  // as it stands at that moment. The lambda copies plan and after, since drive has returned by the
  // time it runs. The longer first wait lets the program reach its game.
  headless_call(at == 0 ? 3000 : pause_ms, [=] {
    // Reached one pause after the last key, so that key's turn has had its time before after()
    // looks at the board.
    if (at == plan.size()) {
      after();
      return;
    }
    switch (plan[at]) {
      case 'T':
        headless_key(5, 't');
        break;
      case 'S':
        headless_key(5, 's');
        break;
      case 'R':
        headless_key(5, safe_key(), 1);
        // Lets go of Shift after the key has been queued with it; otherwise it would still be held
        // for the steps that follow.
        headless_shift(40, 0);
        break;
      default:
        headless_key(5, safe_key());
        break;
    }
    drive(plan, pause_ms, after, at + 1);
  });
}

// Fifteen keys: eleven safe steps, two Teleports, one Sonic blast and one repeat.
constexpr const char* plan = "...T..S.R...T..";

TEST(Recording, EachGameGoesToAFileThatPlaysBackToItsEnd) {
  const std::string dir = fresh_dir();
  const int status = run_copy(dir, recording(), [&] {
    drive(plan, 400, [dir] {
      save_snapshot(dir + "/given-up");
      headless_key(10, 'n');
      headless_key(800, 13);  // a name, had the game scored enough
      headless_key(800, 'x');
      headless_key(800, 27);  // the second game is left at once
    });
  });
  ASSERT_EQ(status, 0);
  const std::vector<fs::path> files = replays_in(dir);
  ASSERT_EQ(files.size(), 2u);
  const std::string given_up = text_of(dir + "/given-up");

  const PlaybackOutcome first = played(files[0]);
  ASSERT_TRUE(first.ok) << first.problem;
  EXPECT_EQ(first.result.end, ReplayEnd::Over);
  EXPECT_GE(first.result.turns, 12);
  EXPECT_EQ(snapshot_of(first), given_up.substr(given_up.find('\n')));
  EXPECT_TRUE(
      named(files[0], "2025-12-17_193320",
            "_L" + std::to_string(first.result.level) + "_S" + std::to_string(first.result.score)))
      << files[0];
  EXPECT_LT(fs::file_size(files[0]), 120u);

  const PlaybackOutcome second = played(files[1]);
  ASSERT_TRUE(second.ok) << second.problem;
  EXPECT_EQ(second.result.end, ReplayEnd::Left);
  EXPECT_EQ(second.result.turns, 0);
  EXPECT_EQ(text_of(dir + "/stderr"), "");
}

TEST(Recording, AKilledProgramLeavesTheGameUpToItsLastTurn) {
  const std::string dir = fresh_dir();
  const int status = run_copy(dir, recording(), [&] {
    drive(plan, 300, [dir] {
      save_snapshot(dir + "/at-kill");
      raise(SIGKILL);
    });
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  const std::vector<fs::path> files = replays_in(dir);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(named(files[0], "2025-12-17_193320", "_unfinished")) << files[0];
  const PlaybackOutcome outcome = played(files[0]);
  ASSERT_TRUE(outcome.ok) << outcome.problem;
  EXPECT_EQ(outcome.result.end, ReplayEnd::CutShort);
  const std::string at_kill = text_of(dir + "/at-kill");
  EXPECT_EQ(snapshot_of(outcome), at_kill.substr(at_kill.find('\n')));
}

// --- a game left, continued at the next start -------------------------------------------------

enum class LeftBy { Esc, WindowClose, Kill };
struct ContinueCase {
  const char* name;
  LeftBy left_by;
  char answer;  // at the offer: y continues, n gives up
};

std::ostream& operator<<(std::ostream& out, const ContinueCase& c) { return out << c.name; }

// Whether this copy could take a left game from the folder now (it gives it back at once).
std::string could_take(const std::string& dir) {
  std::optional<TakenReplay> taken = replay_take_unfinished(dir + "/replays");
  if (!taken) return "no";
  replay_release_taken(*taken);
  return "yes";
}

void save_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

int hof_first_score(const std::string& dir) {
  const std::vector<uint8_t> bytes = bytes_of(dir + "/skran.hof");
  if (bytes.size() < 47) return -1;
  return bytes[43] | bytes[44] << 8 | bytes[45] << 16 | bytes[46] << 24;
}

class ContinueLeftGame : public ::testing::TestWithParam<ContinueCase> {};

// Played, left, started again, continued (or given up at the offer) and finished: one file
// that plays back as one whole game to the figures the hall of fame was given.
TEST_P(ContinueLeftGame, IsOneWholeGame) {
  const ContinueCase c = GetParam();
  const std::string dir = fresh_dir();
  const int first = run_copy(dir, recording(), [&] {
    drive("..........T.....", 300, [dir, c] {
      save_text(dir + "/taken-while-played", could_take(dir));
      save_snapshot(dir + "/at-leave");
      if (c.left_by == LeftBy::Esc) headless_key(10, 27);
      if (c.left_by == LeftBy::WindowClose) headless_quit(10);
      if (c.left_by == LeftBy::Kill) raise(SIGKILL);
    });
  });
  if (c.left_by == LeftBy::Kill) {
    ASSERT_TRUE(WIFSIGNALED(first)) << "status " << first;
  } else {
    ASSERT_EQ(first, 0);
  }
  EXPECT_EQ(text_of(dir + "/taken-while-played"), "no") << "a game in play was offered";
  std::vector<fs::path> files = replays_in(dir);
  ASSERT_EQ(files.size(), 1u);
  ASSERT_TRUE(named(files[0], "2025-12-17_193320", "_unfinished")) << files[0];
  const PlaybackOutcome left = played(files[0]);
  ASSERT_TRUE(left.ok) << left.problem;
  EXPECT_EQ(left.result.end, ReplayEnd::CutShort);

  const int second = run_copy(dir, recording(), [&] {
    headless_key(3000, static_cast<uint16_t>(c.answer));
    headless_call(500, [dir] {
      save_snapshot(dir + "/continued");
      save_text(dir + "/taken-while-continued", could_take(dir));
    });
    if (c.answer == 'y') {
      drive("..........", 300, [dir] {
        save_snapshot(dir + "/given-up");
        headless_key(10, 'n');
        headless_key(800, 13);  // a name, should the game earn a place
        headless_key(800, 'x');
        headless_key(800, 27);
      });
    } else {
      headless_key(800, 13);
      headless_key(800, 'x');
      headless_key(800, 27);
    }
  });
  ASSERT_EQ(second, 0);
  EXPECT_EQ(text_of(dir + "/taken-while-continued"), "no");
  const std::string at_leave = text_of(dir + "/at-leave");
  EXPECT_EQ(text_of(dir + "/continued"), at_leave) << "the game shown is the game left";

  files = replays_in(dir);
  ASSERT_EQ(files.size(), 2u) << "the continued game and the one begun after it";
  const PlaybackOutcome whole = played(files[0]);
  ASSERT_TRUE(whole.ok) << whole.problem;
  EXPECT_EQ(whole.result.end, ReplayEnd::Over);
  EXPECT_TRUE(
      named(files[0], "2025-12-17_193320",
            "_L" + std::to_string(whole.result.level) + "_S" + std::to_string(whole.result.score)))
      << files[0];
  const std::string given_up = c.answer == 'y' ? text_of(dir + "/given-up") : at_leave;
  EXPECT_EQ(snapshot_of(whole), given_up.substr(given_up.find('\n')));
  EXPECT_EQ(whole.result.turns > left.result.turns, c.answer == 'y');
  const int entered = hof_first_score(dir);
  EXPECT_EQ(entered, whole.result.score) << "the hall of fame has the whole game";
  EXPECT_GT(whole.result.score, 0)
      << "level " << whole.result.level << " turns " << whole.result.turns;
  EXPECT_EQ(text_of(dir + "/stderr"), "");
}

INSTANTIATE_TEST_SUITE_P(Recording, ContinueLeftGame,
                         ::testing::Values(ContinueCase{"LeftByEscContinued", LeftBy::Esc, 'y'},
                                           ContinueCase{"WindowClosedGivenUp", LeftBy::WindowClose,
                                                        'n'},
                                           ContinueCase{"KilledContinued", LeftBy::Kill, 'y'}),
                         [](const ::testing::TestParamInfo<ContinueCase>& param) {
                           return std::string(param.param.name);
                         });

// The same keys at very different speeds: the backdrop's drift draws many more numbers in the
// slow game, and with a chosen seed that changes nothing. (A Shift repeat runs until a key
// comes, so its length is the player's timing: it is left out here.)
TEST(Recording, AChosenSeedGivesTheSameGameWhateverTheTiming) {
  std::vector<std::string> ends, bodies;
  for (uint32_t pause_ms : {700u, 2900u}) {
    const std::string dir = fresh_dir();
    ASSERT_EQ(run_copy(dir, recording(777),
                       [&] {
                         drive("...T..S...T..", pause_ms, [dir] {
                           save_snapshot(dir + "/end");
                           headless_key(10, 27);
                         });
                       }),
              0);
    ends.push_back(text_of(dir + "/end"));
    const std::vector<fs::path> files = replays_in(dir);
    ASSERT_EQ(files.size(), 1u);
    std::vector<uint8_t> bytes = bytes_of(files[0]);
    Replay replay;
    std::string problem;
    ASSERT_TRUE(replay_decode(bytes.data(), bytes.size(), replay, problem)) << problem;
    EXPECT_EQ(replay.seed, 777u);
    EXPECT_EQ(replay.flags, replay_flag::chosen_seed);
    bodies.emplace_back(bytes.begin() + replay_header_bytes, bytes.end());
  }
  EXPECT_EQ(ends[0], ends[1]);
  EXPECT_EQ(bodies[0], bodies[1]);
}

// Without a chosen seed the drift's draws change where a Teleport lands; the file counts them.
TEST(Recording, AGameWithoutASeedCountsTheDrawsForShow) {
  const std::string dir = fresh_dir();
  ASSERT_EQ(run_copy(dir, recording(),
                     [&] {
                       drive(plan, 1700, [dir] {
                         save_snapshot(dir + "/end");
                         headless_key(10, 27);
                       });
                     }),
            0);
  const std::vector<fs::path> files = replays_in(dir);
  ASSERT_EQ(files.size(), 1u);
  const std::vector<uint8_t> bytes = bytes_of(files[0]);
  Replay replay;
  std::string problem;
  ASSERT_TRUE(replay_decode(bytes.data(), bytes.size(), replay, problem)) << problem;
  int counted = 0;
  for (const ReplayItem& item : replay.items) {
    if (item.is_gap && item.gap > 0) ++counted;
  }
  EXPECT_GE(counted, 2);  // at least the two Teleports
  const PlaybackOutcome outcome = replay_play_back(replay);
  ASSERT_TRUE(outcome.ok) << outcome.problem;
  const std::string end = text_of(dir + "/end");
  EXPECT_EQ(snapshot_of(outcome), end.substr(end.find('\n')));
}

TEST(Recording, AReplaysFolderThatIsNoFolderIsLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> arrange;
  };
  const Case cases[] = {
      {"a link to a folder",
       [](const std::string& dir) {
         fs::create_directory(dir + "/elsewhere");
         // Following the link would put a replay into elsewhere, which is why that folder must
         // still be empty after the run.
         fs::create_directory_symlink(dir + "/elsewhere", dir + "/replays");
       }},
      {"a file", [](const std::string& dir) { std::ofstream(dir + "/replays") << "mine"; }},
  };
  for (const Case& c : cases) {
    const std::string dir = fresh_dir();
    c.arrange(dir);
    ASSERT_EQ(run_copy(dir, recording(),
                       [] {
                         headless_key(3000, '8');
                         headless_key(300, 27);
                       }),
              0)
        << c.what;
    EXPECT_TRUE(!fs::exists(dir + "/elsewhere") || fs::is_empty(dir + "/elsewhere")) << c.what;
    // symlink_status looks at the entry itself, so the link case skips this check and only the
    // plain file is read back.
    if (fs::is_regular_file(fs::symlink_status(dir + "/replays"))) {
      EXPECT_EQ(text_of(dir + "/replays"), "mine");
    }
    const std::string err = text_of(dir + "/stderr");
    EXPECT_TRUE(err.starts_with("skrandel: replay ")) << c.what << ": " << err;
    EXPECT_NE(err.find("this game is not recorded"), std::string::npos) << err;
    // The first newline is the last character, so exactly one line was printed. Empty text would
    // slip through, as size() - 1 wraps round to npos, but the starts_with check above catches it.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << c.what << ": " << err;
  }
}

// The replays folder on a small filesystem with no room left (the tests run as root).
TEST(Recording, AFullDiskIsToldAndTheGamePlaysOn) {
  const std::string dir = fresh_dir();
  const std::string replays = dir + "/replays";
  fs::create_directory(replays);
  // Mounting needs privileges; without them the test is skipped, not failed.
  if (::mount("tmpfs", replays.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  }
  const int fd = ::open((replays + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const std::vector<char> block(4096, 1);
  // Writes until the filesystem refuses more; 64k holds at most 16 blocks of 4096 bytes.
  while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
  }
  if (fd >= 0) ::close(fd);
  const int status = run_copy(dir, recording(), [] {
    headless_key(3000, '8');
    headless_key(300, '2');
    headless_key(300, 27);
  });
  // Listed before the unmount, which takes the filler out of sight. The checks come after it, so a
  // failing one cannot leave the filesystem mounted.
  std::vector<fs::path> files = replays_in(dir);
  ::umount2(replays.c_str(), MNT_DETACH);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(files.size(), 1u);  // the filler alone
  // The hall of fame lies in dir, outside the full filesystem, and is still written whole.
  EXPECT_EQ(fs::file_size(dir + "/skran.hof"), 846u);
  const std::string err = text_of(dir + "/stderr");
  EXPECT_TRUE(err.starts_with("skrandel: replay ")) << err;
  EXPECT_NE(err.find("No space left on device; this game is not recorded"), std::string::npos)
      << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

// Only well-formed finished replays count: a game in play, a game waiting to be counted, other
// files and empty files named like replays of a far future are neither counted nor removed, and
// the game just played stays whatever its name.
TEST(Recording, OnlyTheLastThousandGamesAreKept) {
  const std::string dir = fresh_dir();
  fs::create_directory(dir + "/replays");
  const std::string game_sized(40, 'x');
  char name[64];
  for (int i = 0; i < 1000; ++i) {
    std::snprintf(name, sizeof name, "/replays/2020-01-01_%06d_L1_S0.skr", i);
    std::ofstream(dir + name) << game_sized;
    std::snprintf(name, sizeof name, "/replays/9999-12-31_235959_L1_S0-%d.skr", i);
    std::ofstream(dir + name) << "";
  }
  const char* const others[] = {"2019-01-01_000000_unfinished.skr",
                                "2019-01-01_000000-0a1b2c3d_L1_S50_unsaved.skr", "notes.txt",
                                "2019-01-01_000000.skr"};
  for (const char* other : others) std::ofstream(dir + "/replays/" + other) << game_sized;
  // Left before a turn: finished (a game left with turns waits to be continued).
  ASSERT_EQ(run_copy(dir, recording(), [] { headless_key(3000, 27); }), 0);
  const std::vector<fs::path> files = replays_in(dir);
  EXPECT_EQ(files.size(), 2000u + std::size(others));
  EXPECT_FALSE(fs::exists(dir + "/replays/2020-01-01_000000_L1_S0.skr"));
  EXPECT_TRUE(fs::exists(dir + "/replays/2020-01-01_000001_L1_S0.skr"));
  for (const char* other : others) EXPECT_TRUE(fs::exists(dir + "/replays/" + other)) << other;
  EXPECT_EQ(std::count_if(
                files.begin(), files.end(),
                [](const fs::path& file) { return named(file, "2025-12-17_193320", "_L1_S0"); }),
            1);
}

// Another account that makes every name the time alone would give cannot stop the recording.
TEST(Recording, NamesMadeBeforehandForTheComingSecondDoNotStopTheRecording) {
  const std::string dir = fresh_dir();
  fs::create_directory(dir + "/replays");
  for (const std::string ending : {"_unfinished", "_L1_S0"}) {
    for (int n = 1; n <= 100; ++n) {
      const std::string count = n == 1 ? "" : "-" + std::to_string(n);
      std::ofstream(dir + "/replays/2025-12-17_193320" + count + ending + ".skr") << "taken";
    }
  }
  // Left before a turn: finished (a game left with turns waits to be continued).
  ASSERT_EQ(run_copy(dir, recording(), [] { headless_key(3000, 27); }), 0);
  EXPECT_EQ(text_of(dir + "/stderr"), "");
  const std::vector<fs::path> files = replays_in(dir);
  const auto recorded = std::find_if(files.begin(), files.end(), [](const fs::path& file) {
    return named(file, "2025-12-17_193320", "_L1_S0");
  });
  ASSERT_NE(recorded, files.end());
  const PlaybackOutcome outcome = played(*recorded);
  EXPECT_TRUE(outcome.ok) << outcome.problem;
}

TEST(Recording, TheBoardOfTheDayIsTheSameAllDayAndNewEachDay) {
  const long long day = 1766016000;  // a UTC midnight
  const int today = daily_seed(day);
  // 86399 seconds on is the last second of the same UTC day; one more begins the next.
  EXPECT_EQ(daily_seed(day + 86399), today);
  EXPECT_NE(daily_seed(day + 86400), today);
  EXPECT_NE(daily_seed(day - 1), today);
  std::vector<int> seen;
  for (int d = 0; d < 400; ++d) {
    const int seed = daily_seed(day + 86400LL * d);
    EXPECT_GE(seed, min_chosen_seed);
    EXPECT_LE(seed, max_chosen_seed);
    seen.push_back(seed);
  }
  std::sort(seen.begin(), seen.end());
  // unique needs the sorted order and returns the end of the distinct values, so the difference is
  // their number. Of 400 days at least 391 must differ, which leaves room for a few chance
  // repeats.
  EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 390);
}

}  // namespace

// A program left open across midnight: its next game of the day is the new date's board, and
// both games' files pass the reader's check of the day's seed.
TEST(Recording, ADailyGameTakesTheSeedOfTheDateItStartsOn) {
  constexpr int64_t midnight = 1766016000;
  constexpr int64_t after_midnight_s = 2 * 3600;
  const std::string dir = fresh_dir();
  GameOptions options = recording();
  options.daily = true;
  ASSERT_EQ(run_copy(dir, options,
                     [] {
                       headless_set_calendar_seconds(midnight - 60);
                       headless_call(3000, [] {
                         headless_set_calendar_seconds(midnight + after_midnight_s);
                       });
                       headless_key(10, 'n');
                       headless_key(800, 13);
                       headless_key(800, 'x');
                       headless_key(800, 27);
                     }),
            0);
  const std::vector<fs::path> files = replays_in(dir);
  ASSERT_EQ(files.size(), 2u);
  std::vector<uint32_t> seeds;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::vector<uint8_t> bytes = bytes_of(file);
    Replay replay;
    std::string problem;
    ASSERT_TRUE(replay_decode(bytes.data(), bytes.size(), replay, problem)) << problem;
    EXPECT_EQ(replay.seed, static_cast<uint32_t>(daily_seed(replay.started_s)));
    const PlaybackOutcome outcome = replay_play_back(replay);
    EXPECT_TRUE(outcome.ok) << outcome.problem;
    seeds.push_back(replay.seed);
  }
  EXPECT_EQ(seeds[0], static_cast<uint32_t>(daily_seed(midnight - 1)));
  EXPECT_EQ(seeds[1], static_cast<uint32_t>(daily_seed(midnight)));
}
