// How many finished games the hall of fame keeps when copies of the game are killed while
// they play: COPIES copies (the whole program, headless host) share one file, each playing
// GAMES games of varied scores (some enter the table and are named, most do not); KILLS times
// a running copy gets SIGKILL at a random moment and a new copy takes its place. Each copy
// tells the parent when a game starts to end (before the key that ends it) and when it has
// ended (after its card closed): a killed copy's last game may be between the two, so the
// file should hold from the ended games up to the ended and ending ones. Meanwhile another
// process takes the table's lock at random moments and holds it for a random while (as a
// writer can), so that saves are kept out, at a game's end and at a copy's end alike; the
// copies record their games, as the program does, and what waits in the replays folder once
// all have ended is counted by one more start.
// Usage: hof_kills [COPIES [KILLS [GAMES [SEED]]]]   (default 32 28 30 1); prints one line.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "game/options.h"
#include "game/program.h"
#include "halloffame/hof_file.h"
#include "hosts/headless/host_headless.h"
#include "kit/poll.h"
#include "rules/state.h"
#include "support/capture_scene.h"

namespace {

// One game: caught with that score, then keys that name the entry and close the Best card
// when the game made the table, and that the next game ignores when it did not.
void tell(int told_fd, char what) {
  if (write(told_fd, &what, 1) != 1) _exit(92);
}

void script_game(int32_t score, int told_fd) {
  headless_call(1000, [score] { arrange_capture(score); });
  headless_key(100, ' ');  // stay: caught
  headless_call(100, [told_fd] { tell(told_fd, 'B'); });
  headless_key(700, 'x');  // answers the caught player's wait: the game ends
  headless_key(800, 'q');  // a name's letter, or nothing
  headless_key(100, 13);   // ends the name entry, or nothing
  headless_key(300, 'x');  // closes the card, or nothing
  headless_call(100, [told_fd] { tell(told_fd, 'F'); });
}

GameOptions recorded() {
  GameOptions options;
  options.record = true;
  return options;
}

pid_t start_copy(const std::string& dir, int copy, int games, int told_fd) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child != 0) return child;
  setenv("CDTMP", dir.c_str(), 1);
  if (chdir(dir.c_str()) != 0) _exit(90);
  if (freopen("/dev/null", "w", stdout) == nullptr) _exit(90);  // bells, if any
  if (freopen("/dev/null", "w", stderr) == nullptr) _exit(90);  // and their reasons
  headless_reset();
  headless_set_calendar_seconds(1766000000);
  std::minstd_rand scores(static_cast<unsigned>(copy) * 7919u + 1u);
  for (int i = 0; i < games; ++i) {
    script_game(10 * static_cast<int32_t>(1 + scores() % 300), told_fd);
  }
  headless_call(100, [] { kit_request_quit(); });
  _exit(program_main(recorded()));
}

void sleep_us(long us);

// Takes the lock at random moments for a random while, until killed; each hold is one byte
// on held_fd.
pid_t start_lock_holder(const std::string& dir, unsigned seed, int held_fd) {
  const pid_t child = fork();
  if (child != 0) return child;
  std::minstd_rand chance(seed * 31u + 7u);
  const std::string lock = dir + "/skran.hof.lock";
  for (;;) {
    sleep_us(static_cast<long>(5000 + chance() % 60000));
    const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;  // not made yet
    if (::flock(fd, LOCK_EX) == 0 && write(held_fd, "L", 1) != 1) _exit(93);
    sleep_us(static_cast<long>(10000 + chance() % 600000));
    ::close(fd);
  }
}

// One more start, playing nothing: it counts the games that wait.
void count_what_waits(const std::string& dir) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    setenv("CDTMP", dir.c_str(), 1);
    if (chdir(dir.c_str()) != 0) _exit(90);
    if (freopen("/dev/null", "w", stdout) == nullptr) _exit(90);
    if (freopen("/dev/null", "w", stderr) == nullptr) _exit(90);
    headless_reset();
    headless_set_calendar_seconds(1766000000);
    headless_call(100, [] { kit_request_quit(); });
    _exit(program_main(recorded()));
  }
  int status = 0;
  waitpid(child, &status, 0);
}

int waiting_replays(const std::string& dir) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/replays", error)) {
    if (entry.path().filename().string().ends_with("_unsaved.skr")) ++count;
  }
  return count;
}

void sleep_us(long us) {
  const timespec pause{us / 1000000, (us % 1000000) * 1000};
  nanosleep(&pause, nullptr);
}

}  // namespace

char buffer_for_holds[4096];

int main(int argc, char** argv) {
  const int copies = argc > 1 ? std::atoi(argv[1]) : 32;
  const int kills = argc > 2 ? std::atoi(argv[2]) : 28;
  const int games = argc > 3 ? std::atoi(argv[3]) : 30;
  const unsigned seed = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 1u;
  char dir[] = "/tmp/skrandel-hof-kills-XXXXXX";
  if (!mkdtemp(dir) || copies < 1) return 1;
  int told[2], held[2];
  if (pipe(told) != 0 || pipe(held) != 0) return 1;

  std::vector<pid_t> running;
  int started = 0;
  for (; started < copies; ++started) running.push_back(start_copy(dir, started, games, told[1]));
  const pid_t holder = start_lock_holder(dir, seed, held[1]);
  close(held[1]);
  std::minstd_rand chance(seed);
  int killed = 0;
  for (int k = 0; k < kills; ++k) {
    sleep_us(static_cast<long>(2000 + chance() % 20000));
    const size_t victim = chance() % running.size();
    if (kill(running[victim], SIGKILL) != 0) continue;
    int status = 0;
    waitpid(running[victim], &status, 0);
    if (WIFSIGNALED(status)) ++killed;  // else it had finished before the signal came
    running[victim] = start_copy(dir, started++, games, told[1]);
  }
  close(told[1]);
  int failed = 0;
  for (pid_t child : running) {
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  long holds = 0;
  for (ssize_t got; (got = read(held[0], buffer_for_holds, sizeof buffer_for_holds)) > 0;) {
    holds += got;
  }
  const int waited = waiting_replays(dir);
  count_what_waits(dir);
  const int still_waiting = waiting_replays(dir);
  long ending = 0, finished = 0;
  char buffer[4096];
  for (ssize_t got; (got = read(told[0], buffer, sizeof buffer)) > 0;) {
    for (ssize_t i = 0; i < got; ++i) ++(buffer[i] == 'F' ? finished : ending);
  }
  ending -= finished;  // each finished game was ending first

  std::ifstream in(std::string(dir) + "/skran.hof", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  HallOfFame kept{};
  if (bytes.size() == static_cast<size_t>(hof_file_bytes)) hof_decode_section(bytes.data(), kept);
  const long in_file = kept.games_played;
  const long lost = in_file < finished ? finished - in_file : 0;
  const long extra = in_file > finished + ending ? in_file - finished - ending : 0;
  std::printf(
      "%d copies, %d killed, %ld locks held: %ld games finished, %ld ending when killed, "
      "%ld in the file (%d waited for the next start, %d still wait): %ld lost, %ld counted "
      "twice%s\n",
      copies, killed, holds, finished, ending, in_file, waited, still_waiting, lost, extra,
      failed ? " (some copies failed)" : "");
  const std::string cleanup = std::string("rm -rf ") + dir;
  return std::system(cleanup.c_str()) == 0 && failed == 0 ? 0 : 1;
}
