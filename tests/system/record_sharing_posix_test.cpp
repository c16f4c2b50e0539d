// What a new record file and folder let others do, by the folder they are made in, whatever the
// umask takes away.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "system/record_file.h"

namespace {

namespace fs = std::filesystem;

// One kind of parent folder and the modes expected inside it. The name ends up in both the folder
// name and the test name, so it must be unique and hold only letters, digits and underscores.
struct SharingCase {
  const char* name;
  mode_t folder;
  // In order: a file made with RecordSharing::folder, a file made without it, and a folder.
  mode_t shared_file, own_file, made_folder;
};

// With mode 0770 the group may write to the folder, so a shared file gets 0664 although umask 022
// alone would leave 0644. Others may not write there, so they gain no write bit.
const SharingCase sharing_cases[] = {
    {"PrivateFolder", 0755, 0644, 0644, 0755},
    {"SetgidGroupFolder", 02775, 0664, 0644, 02775},
    {"GroupWritableFolder", 0770, 0664, 0644, 0775},
    // A folder made there gets the sticky bit, so that no one removes another's files.
    {"WorldWritableFolder", 01777, 0666, 0644, 01777},
};

class RecordSharingTest : public ::testing::TestWithParam<SharingCase> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skrandel_sharing_" + std::string(GetParam().name));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The mode is set by chmod because the umask does not apply to it, as it would to a mode given
    // at creation.
    ASSERT_EQ(::chmod(dir_.c_str(), GetParam().folder), 0);
    // A fixed umask keeps the expected modes the same whatever shell runs the tests; the old one
    // is put back in TearDown.
    umask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(umask_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // The mask 07777 keeps the setgid and sticky bits along with the permissions. A missing entry
  // gives 0, which no case expects.
  mode_t mode_of(const char* name) const {
    struct stat info {};
    return ::stat((dir_ / name).c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  fs::path dir_;
  mode_t umask_ = 0;
};

TEST_P(RecordSharingTest, TakesTheFoldersWritePermissions) {
  const SharingCase& c = GetParam();
  const uint8_t bytes[] = {1, 2, 3};
  RecordFile file;
  ASSERT_TRUE(
      record_create((dir_ / "shared").string(), bytes, sizeof bytes, file, RecordSharing::folder)
          .ok());
  record_close(file);
  ASSERT_TRUE(record_create((dir_ / "own").string(), bytes, sizeof bytes, file).ok());
  record_close(file);
  ASSERT_TRUE(record_make_folder((dir_ / "made").string()).ok());
  EXPECT_EQ(mode_of("shared"), c.shared_file);
  EXPECT_EQ(mode_of("own"), c.own_file) << "made as the umask says";
  EXPECT_EQ(mode_of("made"), c.made_folder);

  EXPECT_TRUE(record_make_folder((dir_ / "made").string()).ok()) << "a folder there is kept";
  EXPECT_EQ(record_make_folder((dir_ / "own").string()).error, RecordError::not_a_file);
  // The link leads to a proper folder and is refused all the same.
  fs::create_directory_symlink(dir_ / "made", dir_ / "link");
  EXPECT_EQ(record_make_folder((dir_ / "link").string()).error, RecordError::link);
}

INSTANTIATE_TEST_SUITE_P(Folders, RecordSharingTest, ::testing::ValuesIn(sharing_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
