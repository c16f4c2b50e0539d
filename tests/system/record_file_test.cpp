// The record file layer on its own, on each system: the bytes as given (no line-end or
// end-of-file translation), what it refuses to open, the lock between handles, and moving a
// file aside without replacing anything.
#include "system/record_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// CR, LF, Ctrl-Z and NUL: what a text-mode file would change or stop at.
const std::vector<uint8_t> awkward_bytes = {'a', '\r', '\n', 0x1A, 0, '\n', 0xFF, 'z'};

// Gives each test an empty folder named after it and two handles, so that a file can be held open
// twice at once.
class RecordFileTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("skrandel_record_") + info->name());
    // Clears what an interrupted earlier run may have left under the same name; the tests count
    // entries and expect certain names to be free.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Both handles are closed before the folder goes, since Windows can refuse to delete a file
    // that is still open. A test that used only one handle, or neither, comes through here too.
    record_close(first_);
    record_close(second_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Reads the file through the standard library, so the check does not lean on the layer under
  // test. A file that cannot be opened gives an empty vector.
  std::vector<uint8_t> on_disk(const char* name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  RecordFile first_, second_;
};

TEST_F(RecordFileTest, BytesGoOutAndComeBackAsGiven) {
  ASSERT_TRUE(record_create(path("r"), awkward_bytes.data(), awkward_bytes.size(), first_).ok());
  EXPECT_EQ(on_disk("r"), awkward_bytes);

  // Written at offset 3, this turns 0x1A and NUL into LF and CR. A layer that translated line ends
  // would write more than two bytes or disturb the ones after them.
  const uint8_t patch[] = {'\n', '\r'};
  size_t written = 0;
  ASSERT_TRUE(record_write_at(first_, 3, patch, sizeof patch, written).ok());
  EXPECT_EQ(written, sizeof patch);
  ASSERT_TRUE(record_sync(first_).ok());

  // The first handle is still open, so this also shows that two handles can have the file open
  // together.
  ASSERT_TRUE(record_open(path("r"), second_).ok());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(record_read_all(second_, 100, bytes).ok());
  std::vector<uint8_t> expected = awkward_bytes;
  expected[3] = '\n';
  expected[4] = '\r';
  EXPECT_EQ(bytes, expected);
  // The file holds eight bytes; a limit of 2 is no error but gives the first two. They replace the
  // eight already in bytes and are not appended.
  ASSERT_TRUE(record_read_all(second_, 2, bytes).ok());  // at most what was asked
  EXPECT_EQ(bytes, std::vector<uint8_t>(expected.begin(), expected.begin() + 2));
}

TEST_F(RecordFileTest, CreateNeverReplacesAFileThatIsThere) {
  { std::ofstream(dir_ / "r", std::ios::binary) << "theirs"; }
  const RecordResult made =
      record_create(path("r"), awkward_bytes.data(), awkward_bytes.size(), first_);
  EXPECT_EQ(made.error, RecordError::taken);
  EXPECT_FALSE(first_.is_open());
  EXPECT_EQ(on_disk("r"), std::vector<uint8_t>({'t', 'h', 'e', 'i', 'r', 's'}));
  // One entry means that only the file already there remains, with no temporary one beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "the draft was left behind";
}

TEST_F(RecordFileTest, OpensOnlyARegularFileThatIsThere) {
  fs::create_directory(dir_ / "folder");
  struct Case {
    const char* name;
    RecordError error;
  };
  // Both cases use first_, so a refused open must also leave the handle fit for the next try.
  for (const Case& c :
       {Case{"absent", RecordError::absent}, Case{"folder", RecordError::not_a_file}}) {
    const RecordResult opened = record_open(path(c.name), first_);
    EXPECT_EQ(opened.error, c.error) << c.name << ": " << opened.reason;
    EXPECT_FALSE(opened.reason.empty()) << c.name;
    EXPECT_FALSE(first_.is_open()) << c.name;
  }
}

TEST_F(RecordFileTest, ALinkIsRefusedNotFollowed) {
  ASSERT_TRUE(
      record_create(path("target"), awkward_bytes.data(), awkward_bytes.size(), first_).ok());
  std::error_code error;
  // The error_code form does not throw. Windows, for one, may deny symbolic links to an ordinary
  // account, and then the test is skipped, not failed.
  fs::create_symlink(dir_ / "target", dir_ / "link", error);
  if (error) GTEST_SKIP() << "this system makes no symbolic link here: " << error.message();
  const RecordResult opened = record_open(path("link"), second_);
  EXPECT_EQ(opened.error, RecordError::link) << opened.reason;
  EXPECT_FALSE(second_.is_open());
}

TEST_F(RecordFileTest, TheLockKeepsASecondHandleOutUntilLetGo) {
  ASSERT_TRUE(record_create(path("r"), awkward_bytes.data(), awkward_bytes.size(), first_).ok());
  ASSERT_TRUE(record_open(path("r"), second_).ok());
  ASSERT_TRUE(record_lock(first_).ok());
  // Both handles belong to this one process, so the lock has to count per handle. A lock owned by
  // the process, such as a classic POSIX fcntl lock, would let the second one in. The attempt ends
  // with busy and does not wait for good.
  const RecordResult waited = record_lock(second_);
  EXPECT_EQ(waited.error, RecordError::busy) << waited.reason;
  record_unlock(first_);
  EXPECT_TRUE(record_lock(second_).ok());
  record_unlock(second_);
}

TEST_F(RecordFileTest, MovingAsideTakesTheNextFreeNameAndLeavesTheHandleBehind) {
  ASSERT_TRUE(record_create(path("r"), awkward_bytes.data(), awkward_bytes.size(), first_).ok());
  EXPECT_TRUE(record_still_at(first_, path("r")));
  { std::ofstream(dir_ / "r.bad", std::ios::binary) << "older"; }
  std::string moved_to;
  ASSERT_TRUE(record_move_aside(path("r"), ".bad", moved_to).ok());  // with the file open
  // r.bad is taken, so the number 1 is added to the name; the older file keeps its content.
  EXPECT_EQ(moved_to, path("r.bad.1"));
  EXPECT_FALSE(fs::exists(dir_ / "r"));
  EXPECT_EQ(on_disk("r.bad"), std::vector<uint8_t>({'o', 'l', 'd', 'e', 'r'}));
  EXPECT_EQ(on_disk("r.bad.1"), awkward_bytes);
  // The handle still refers to the moved file, now r.bad.1, so it no longer matches the old path.
  EXPECT_FALSE(record_still_at(first_, path("r")));
  EXPECT_EQ(record_move_aside(path("r"), ".bad", moved_to).error, RecordError::absent);
}

}  // namespace
