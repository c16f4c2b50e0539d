// Two copies of the game on one hall-of-fame file: the file always holds one copy's whole
// section, never pieces of both.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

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

TEST(HofSharing, CopiesWritingAtOnceNeverMixTheirSections) {
  char dir[] = "/tmp/skrandel-hof-share-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  game.hof_dir = std::string(dir);
  const std::string path = std::string(dir) + "/skran.hof";
  printed_by([] { hof_open("skran.hof"); });
  hof_close();

  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      printed_by([] { hof_open("skran.hof"); });
      hof = record_with(c == 0 ? 'A' : 'B');
      for (int i = 0; i < 3000; ++i) hof_write(0);
      hof_close();
      _exit(0);
    }
  }
  // Meanwhile another copy starts up and reads: it must see one whole record too.
  const Bytes a = encoded(record_with('A')), b = encoded(record_with('B'));
  for (int i = 0; i < 300; ++i) {
    printed_by([] {
      hof_open("skran.hof");
      hof_read(0);
    });
    const Bytes seen = encoded(hof);
    hof_close();
    if (hof.created != 0 && seen != a && seen != b) {
      const HallOfFame defaults = hof;  // the all-zero file of before the first write
      EXPECT_EQ(defaults.games_played, 0) << "read a section mixed from two copies";
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const Bytes file = read_file(path);
  ASSERT_EQ(file.size(), static_cast<size_t>(hof_file_bytes));
  const Bytes section0(file.begin(), file.begin() + hof_section_bytes);
  EXPECT_TRUE(section0 == a || section0 == b);
  EXPECT_EQ(Bytes(file.begin() + hof_section_bytes, file.end()), Bytes(hof_section_bytes, 0));
}

}  // namespace
