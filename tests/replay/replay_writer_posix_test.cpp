// The replay file against the system's limits: a write that a file-size limit cuts short.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replay/replay_format.h"
#include "replay/replay_store.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> only_file_in(const std::string& folder) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    found.push_back(entry.path());
  }
  EXPECT_EQ(found.size(), 1u);
  if (found.empty()) return {};
  std::ifstream in(found[0], std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A write cut short by a file-size limit (as a full disk may cut one) is undone: the file plays
// back to its last whole turn, and the game goes on unrecorded.
TEST(ReplayWriter, AShortWriteLeavesTheFileWholeAtItsLastTurn) {
  constexpr rlim_t size_limit = 60;
  constexpr size_t whole_turns = size_limit - replay_header_bytes - replay_trailer_bytes;
  std::string made = (fs::temp_directory_path() / "skrandel-short-XXXXXX").string();
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const std::string folder = (fs::path(made) / "replays").string();
  Replay replay;
  replay.started_s = 1766000000;
  ReplayItem stay;
  stay.command = TurnCommand::Stay;
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{size_limit, size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    ReplayWriter writer;
    writer.begin(folder, replay);
    for (int turn = 1; turn <= 40; ++turn) {
      writer.add(stay);
      writer.checkpoint({ReplayEnd::CutShort, 1, 0, turn});
    }
    _exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::vector<uint8_t> bytes = only_file_in(folder);
  Replay read;
  std::string problem;
  ASSERT_TRUE(replay_decode(bytes.data(), bytes.size(), read, problem)) << problem;
  EXPECT_EQ(read.items.size(), whole_turns);
  EXPECT_EQ(read.result.turns, static_cast<int>(whole_turns));
  fs::remove_all(made);
}

}  // namespace
