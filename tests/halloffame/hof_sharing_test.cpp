// Two copies of the game on one hall-of-fame file: a section is always written and read
// whole, never torn between two writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "hof_test_util.h"
#include "rules/state.h"

namespace {

HallOfFame record_with(char letter) {
  HallOfFame record{};
  std::memset(record.last_name, letter, 30);
  record.created = 1000 + letter;
  record.games_played = letter;
  record.average_score = static_cast<float>(letter);
  for (HofEntry& entry : record.entries) {
    entry.score = letter * 10;
    std::memset(entry.name, letter, 31);
  }
  return record;
}

// A section as one write left it: each field holds one copy's bytes whole. (Copies merge, so
// the table may hold entries of both, but never a field that is half one and half the other.)
bool whole_fields(const HallOfFame& r) {
  const char owner = r.last_name[0];
  if ((owner != 'A' && owner != 'B') || std::string(r.last_name) != std::string(30, owner))
    return false;
  const int stats = r.games_played;
  if ((stats != 'A' && stats != 'B') || r.created != 1000 + stats ||
      r.average_score != static_cast<float>(stats))
    return false;
  for (const HofEntry& entry : r.entries) {
    const char letter = entry.name[0];
    if ((letter != 'A' && letter != 'B') || entry.score != letter * 10 ||
        std::string(entry.name) != std::string(31, letter))
      return false;
  }
  return true;
}

TEST(HofSharing, CopiesWritingAtOnceNeverTearASection) {
  char dir[] = "/tmp/skrandel-hof-share-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  hof_folder = std::string(dir);
  const std::string path = std::string(dir) + "/skran.hof";
  printed_by([] { hof_open_in_folder(); });
  hof_close();

  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      printed_by([] { hof_open_in_folder(); });
      hof = record_with(c == 0 ? 'A' : 'B');
      for (int i = 0; i < 3000; ++i) hof_write(0);
      hof_close();
      _exit(0);
    }
  }
  // Meanwhile another copy starts up and reads: it must see whole fields too.
  int torn = 0;
  for (int i = 0; i < 300; ++i) {
    printed_by([] {
      hof_open_in_folder();
      hof_read(0);
    });
    const bool defaults = hof.games_played == 0;  // the all-zero file of before the first write
    if (!defaults && !whole_fields(hof)) ++torn;
    hof_close();
  }
  EXPECT_EQ(torn, 0) << "read sections mixed inside their fields";
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const Bytes file = read_file(path);
  ASSERT_EQ(file.size(), static_cast<size_t>(hof_file_bytes));
  HallOfFame last{};
  hof_decode_section(file.data(), last);
  EXPECT_TRUE(whole_fields(last));
  EXPECT_EQ(Bytes(file.begin() + hof_section_bytes, file.end()), Bytes(hof_section_bytes, 0));
}

}  // namespace
