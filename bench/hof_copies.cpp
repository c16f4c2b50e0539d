// How many games the hall of fame keeps when several copies of the game play at once: each
// copy is the whole program (headless host) in its own process; all start up, then all play
// one game that enters the table, type a name and quit together.
// Usage: hof_copies [COPIES]   (default 16); prints one line.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "game/program.h"
#include "halloffame/hof_file.h"
#include "hosts/headless/host_headless.h"
#include "kit/poll.h"
#include "rules/state.h"
#include "support/capture_scene.h"

int main(int argc, char** argv) {
  const int copies = argc > 1 ? std::atoi(argv[1]) : 16;
  char dir[] = "/tmp/skrandel-hof-copies-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  int ready[2], go[2];
  if (pipe(ready) != 0 || pipe(go) != 0) return 1;
  std::vector<pid_t> children;
  for (int i = 0; i < copies; ++i) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      setenv("CDTMP", dir, 1);
      if (chdir(dir) != 0) _exit(90);
      if (freopen("/dev/null", "w", stdout) == nullptr) _exit(90);  // bells, if any
      headless_reset();
      headless_set_calendar_seconds(1766000000);
      const int32_t score = 100 * (i + 1);
      headless_call(2000, [&] {
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(91);
      });
      headless_call(1000, [score] { arrange_capture(score); });
      headless_key(100, ' ');
      headless_key(800, 'x');
      headless_key(800, 13);
      headless_key(300, 'x');
      headless_call(500, [] { kit_request_quit(); });
      _exit(program_main());
    }
    children.push_back(child);
  }
  char byte = 0;
  for (int i = 0; i < copies; ++i) {
    if (read(ready[0], &byte, 1) != 1) return 1;
  }
  for (int i = 0; i < copies; ++i) {
    if (write(go[1], &byte, 1) != 1) return 1;
  }
  int failed = 0;
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  std::ifstream in(std::string(dir) + "/skran.hof", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  HallOfFame kept{};
  if (bytes.size() == static_cast<size_t>(hof_file_bytes)) hof_decode_section(bytes.data(), kept);
  // The table holds the ten best; each of them is one of the copies' games.
  int best_kept = 0;
  for (const HofEntry& entry : kept.entries) {
    if (entry.score > 100 * (copies - 10)) ++best_kept;
  }
  std::printf("%d copies at once: %d games counted, %d of the %d best in the table%s\n", copies,
              kept.games_played, best_kept, copies < 10 ? copies : 10,
              failed ? " (some copies failed)" : "");
  const std::string cleanup = std::string("rm -rf ") + dir;
  return std::system(cleanup.c_str()) == 0 && failed == 0 ? 0 : 1;
}
