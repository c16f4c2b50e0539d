// The game as a whole program keeps every finished game: two copies recording at once, and a
// copy killed after a game, with or without a place, or while the name is typed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "game/options.h"
#include "game/program.h"
#include "halloffame/hof_file.h"
#include "hosts/headless/host_headless.h"
#include "kit/poll.h"
#include "rules/state.h"
#include "support/capture_scene.h"
#include "system/quit_signals.h"

namespace {

std::string fresh_dir() {
  char dir[] = "/tmp/skrandel-record-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  return dir;
}

std::vector<uint8_t> file_of(const std::string& dir) {
  std::ifstream in(dir + "/skran.hof", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

HallOfFame section0_of(const std::string& dir) {
  HallOfFame record{};
  const std::vector<uint8_t> bytes = file_of(dir);
  if (bytes.size() == static_cast<size_t>(hof_file_bytes)) hof_decode_section(bytes.data(), record);
  return record;
}

// Caught with that score, the name typed into the table, the card answered; then `after`.
void script_recorded_game(int32_t score, const char* name, std::function<void()> after) {
  headless_call(3000, [score] { arrange_capture(score); });
  headless_key(100, ' ');  // stay: caught
  headless_key(800, 'x');  // answer the caught player's wait: the Best card and its editor
  headless_key(800, 27);   // Esc empties the name
  for (const char* c = name; *c; ++c) headless_key(100, static_cast<uint16_t>(*c));
  headless_key(100, 13);
  headless_key(300, 'x');  // the card waits for a key
  headless_call(500, std::move(after));
}

// Runs the whole program in a child process in dir; returns its pid.
pid_t start_copy(const std::string& dir, const std::function<void()>& script,
                 const GameOptions& options = GameOptions{}) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child != 0) return child;
  setenv("CDTMP", dir.c_str(), 1);
  if (chdir(dir.c_str()) != 0) _exit(90);
  headless_reset();
  headless_set_data_dir(SKRANDEL_SOURCE_DIR "/data");
  headless_set_calendar_seconds(1766000000);
  script();
  _exit(program_main(options));
}

int wait_status(pid_t child) {
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

TEST(Recording, TwoCopiesRecordingAtOnceKeepBothGames) {
  const std::string dir = fresh_dir();
  // Both copies have read the file before either writes: each waits for the other at the
  // start of play.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const auto meet = [&] {
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(91);
  };
  const pid_t first = start_copy(dir, [&] {
    headless_call(2000, meet);
    script_recorded_game(500, "Ann", [] { kit_request_quit(); });
  });
  const pid_t second = start_copy(dir, [&] {
    headless_call(2000, meet);
    script_recorded_game(700, "Bob", [] { kit_request_quit(); });
  });
  char byte = 0;
  for (int copies = 0; copies < 2; ++copies) EXPECT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(write(go[1], "gg", 2), 2);
  EXPECT_EQ(wait_status(first), 0);
  EXPECT_EQ(wait_status(second), 0);

  const HallOfFame kept = section0_of(dir);
  EXPECT_EQ(kept.games_played, 2);
  EXPECT_FLOAT_EQ(kept.average_score, 600.0f);
  EXPECT_EQ(kept.entries[0].score, 700);
  EXPECT_STREQ(kept.entries[0].name, "Bob");
  EXPECT_EQ(kept.entries[1].score, 500);
  EXPECT_STREQ(kept.entries[1].name, "Ann");
  EXPECT_EQ(kept.entries[2].score, 0);
}

TEST(Recording, AKillAfterTheGameEnteredTheTableLosesNothing) {
  const std::string dir = fresh_dir();
  const pid_t copy =
      start_copy(dir, [] { script_recorded_game(500, "Zed", [] { raise(SIGKILL); }); });
  const int status = wait_status(copy);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  const HallOfFame kept = section0_of(dir);
  EXPECT_EQ(kept.games_played, 1);
  EXPECT_EQ(kept.entries[0].score, 500);
  EXPECT_STREQ(kept.entries[0].name, "Zed");
  EXPECT_STREQ(kept.last_name, "Zed");
}

// A game too low for the table still counts: it is on the file as soon as it ends.
TEST(Recording, AKillAfterAGameWithoutAPlaceLosesNothing) {
  const std::string dir = fresh_dir();
  HallOfFame full{};
  std::strcpy(full.last_name, "Ann");
  full.created = 1700000000;
  full.games_played = 10;
  full.average_score = 2000.0f;
  for (int i = 0; i < 10; ++i) full.entries[i] = HofEntry{2500 - 100 * i, 3, "Ann"};
  std::vector<uint8_t> bytes(hof_file_bytes, 0);
  hof_encode_section(full, bytes.data());
  std::ofstream(dir + "/skran.hof", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), hof_file_bytes);

  const pid_t copy = start_copy(dir, [] {
    headless_call(3000, [] { arrange_capture(900); });
    headless_key(100, ' ');  // caught
    headless_key(800, 'x');  // answers the caught player's wait; no card follows
    headless_call(800, [] { raise(SIGKILL); });
  });
  const int status = wait_status(copy);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  const HallOfFame kept = section0_of(dir);
  EXPECT_EQ(kept.games_played, 11);
  EXPECT_FLOAT_EQ(kept.average_score, (10 * 2000.0f + 900) / 11);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(kept.entries[i].score, 2500 - 100 * i);
}

// Killed while its player types a name, the game is kept under the name it was offered.
TEST(Recording, AKillWhileTheNameIsTypedKeepsTheGameUnderTheOfferedName) {
  const std::string dir = fresh_dir();
  const pid_t copy = start_copy(dir, [] {
    headless_call(3000, [] { arrange_capture(500); });
    headless_key(100, ' ');
    headless_key(800, 'x');  // the Best card and its editor
    headless_key(800, 'Z');
    headless_call(300, [] { raise(SIGKILL); });
  });
  const int status = wait_status(copy);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  const HallOfFame kept = section0_of(dir);
  EXPECT_EQ(kept.games_played, 1);
  EXPECT_EQ(kept.entries[0].score, 500);
  EXPECT_STREQ(kept.entries[0].name, "Hallorin - Zombrin");
  EXPECT_EQ(kept.entries[1].score, 0);
}

std::vector<std::string> replays_in(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/replays", error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

int named_like(const std::vector<std::string>& names, const std::string& ending) {
  return static_cast<int>(std::count_if(
      names.begin(), names.end(), [&](const std::string& name) { return name.ends_with(ending); }));
}

// Another writer holds the table's lock for a whole run: each finished game waits as an
// _unsaved replay, whether the program ends (here while the capture shows) or is killed, and the
// next start counts it, once, even when two copies start together.
TEST(Recording, GamesALockKeptOutAreCountedOnceByTheNextStart) {
  const std::string dir = fresh_dir();
  GameOptions recorded;
  recorded.record = true;
  const auto quit_at_once = [] { headless_quit(300); };
  ASSERT_EQ(wait_status(start_copy(dir, quit_at_once, recorded)), 0);  // the table is made
  const int holder = ::open((dir + "/skran.hof.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  const pid_t ended = start_copy(
      dir,
      [] {
        headless_call(3000, [] { arrange_capture(500); });
        headless_key(100, ' ');  // caught; the program is ended while the capture shows
        headless_quit(800);
      },
      recorded);
  ASSERT_EQ(wait_status(ended), 0);
  const pid_t killed = start_copy(
      dir,
      [] {
        headless_call(3000, [] { arrange_capture(700); });
        headless_key(100, ' ');  // caught
        headless_key(800, 'x');  // the game ends; the lock keeps its save out
        headless_call(800, [] { raise(SIGKILL); });
      },
      recorded);
  const int status = wait_status(killed);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  ::close(holder);
  EXPECT_EQ(section0_of(dir).games_played, 0);
  EXPECT_EQ(named_like(replays_in(dir), "_L1_S500_unsaved.skr"), 1);
  EXPECT_EQ(named_like(replays_in(dir), "_L1_S700_unsaved.skr"), 1);

  const pid_t first = start_copy(dir, quit_at_once, recorded);
  const pid_t second = start_copy(dir, quit_at_once, recorded);
  EXPECT_EQ(wait_status(first), 0);
  EXPECT_EQ(wait_status(second), 0);
  ASSERT_EQ(wait_status(start_copy(dir, quit_at_once, recorded)), 0);
  const HallOfFame kept = section0_of(dir);
  EXPECT_EQ(kept.games_played, 2);
  EXPECT_FLOAT_EQ(kept.average_score, 600.0f);
  EXPECT_EQ(kept.entries[0].score, 700);
  EXPECT_EQ(kept.entries[1].score, 500);
  EXPECT_EQ(kept.entries[2].score, 0);
  const std::vector<std::string> names = replays_in(dir);
  EXPECT_EQ(named_like(names, "_unsaved.skr"), 0);
  EXPECT_EQ(named_like(names, "_L1_S500.skr"), 1);
  EXPECT_EQ(named_like(names, "_L1_S700.skr"), 1);
}

// The bells go to standard output; a reader that went away must not end the game unsaved.
TEST(Recording, ABellIntoAClosedPipeIsNoDeath) {
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int ends[2];
    if (pipe(ends) != 0) _exit(90);
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    quit_signal_install();
    hof_write(0);  // no file: one bell
    _exit(0);
  }
  const int status = wait_status(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
