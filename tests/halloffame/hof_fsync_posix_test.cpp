// Saves whose fsync fails after the bytes were written, as network file systems report it:
// the games of the run are counted once each, whether the bytes stayed in the file or not.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "hof_test_util.h"

extern char** environ;

namespace {

HallOfFame two_games() {
  HallOfFame r{};
  std::strcpy(r.last_name, "Old");
  r.created = 1700000000;
  r.games_played = 2;
  r.average_score = 950.0f;
  r.entries[0] = HofEntry{1000, 3, "Old"};
  r.entries[1] = HofEntry{900, 2, "Old"};
  return r;
}

// Runs hof_games in folder with the fault library preloaded; returns its stderr.
std::string play_with_failing_fsync(const TempDir& dir, int call, int error, bool lose,
                                    const std::vector<std::string>& scores) {
  std::vector<std::string> settings = {
      std::string("LD_PRELOAD=") + FSYNC_FAULT_LIBRARY,
      "FSYNC_FAULT_CALL=" + std::to_string(call),
      "FSYNC_FAULT_ERRNO=" + std::to_string(error),
      std::string("FSYNC_FAULT_LOSE=") + (lose ? "1" : "0"),
      "ASAN_OPTIONS=verify_asan_link_order=0",  // the library is loaded before the sanitizer
  };
  for (char** e = environ; *e; ++e) {
    const std::string setting = *e;
    if (setting.rfind("LD_PRELOAD=", 0) != 0 && setting.rfind("ASAN_OPTIONS=", 0) != 0)
      settings.push_back(setting);
  }
  std::vector<std::string> arguments = {HOF_GAMES_PROGRAM, dir.path()};
  arguments.insert(arguments.end(), scores.begin(), scores.end());
  const std::string said = dir.file("stderr");
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    for (std::string& s : settings) envp.push_back(s.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const int out = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (out < 0 || null < 0 || dup2(out, STDERR_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0)
      _exit(90);
    execve(argv[0], argv.data(), envp.data());
    _exit(91);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const Bytes text = read_file(said);
  return std::string(text.begin(), text.end());
}

TEST(HofFsync, AFailedSyncNeverCountsAGameTwice) {
  const struct {
    int error;
    bool lose;  // the write did not reach the file either
    const char* says;
  } cases[] = {
      {EIO, false, "Input/output error"},
      {EDQUOT, false, "Disk quota exceeded"},
      {ENOSPC, false, "No space left on device"},
      {EIO, true, "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.says) + (c.lose ? ", write lost" : ", write kept"));
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    write_file(dir.file("skran.hof"), concat(encoded(two_games()), Bytes(423, 0)));
    // The second game's save fails; the third save follows it.
    const std::string said =
        play_with_failing_fsync(dir, 2, c.error, c.lose, {"300", "200", "100"});
    EXPECT_NE(said.find(std::string("cannot write the record: ") + c.says), std::string::npos)
        << said;

    HallOfFame kept{};
    hof_decode_section(read_file(dir.file("skran.hof")).data(), kept);
    EXPECT_EQ(kept.games_played, 5);
    EXPECT_FLOAT_EQ(kept.average_score, (1000 + 900 + 300 + 200 + 100) / 5.0f);
    const int32_t scores[10] = {1000, 900, 300, 200, 100, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(kept.entries[i].score, scores[i]) << "place " << i + 1;
  }
}

}  // namespace
