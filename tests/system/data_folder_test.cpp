// Where an installed program keeps the player's files, and how it tells itself from a build.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "system/data_dir.h"

namespace fs = std::filesystem;

namespace {

class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) /
            ("data_folder_" + std::to_string(getpid()) + "_" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
  fs::path root_;
};

TEST(PlayerDataPath, XdgDataHomeWhenAbsoluteElseTheHomesLocalShare) {
  struct Case {
    const char* xdg_data_home;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data", "/home/ann", "/data/skrandel"},
      {nullptr, "/home/ann", "/home/ann/.local/share/skrandel"},
      {"", "/home/ann", "/home/ann/.local/share/skrandel"},
      {"data", "/home/ann", "/home/ann/.local/share/skrandel"},  // relative: to be ignored
      {"/data", nullptr, "/data/skrandel"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
      {nullptr, "home/ann", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(system_player_data_path(c.xdg_data_home, c.home), c.expected)
        << (c.xdg_data_home ? c.xdg_data_home : "(unset)") << ", " << (c.home ? c.home : "(unset)");
  }
}

TEST_F(DataFolder, InstalledOnlyWithThePicturesInShareAndNoneBeside) {
  const fs::path installed = root_ / "usr";
  touch(installed / "share/skrandel/icons.pcx");
  fs::create_directories(installed / "bin");
  const fs::path build = root_ / "build";
  touch(build / "arrows.pcx");
  touch(build / "../share/skrandel/arrows.pcx");  // a build inside a prefix is still a build
  const fs::path elsewhere = root_ / "tests/bin";
  fs::create_directories(elsewhere);

  EXPECT_TRUE(system_is_installed((installed / "bin").string()));
  EXPECT_FALSE(system_is_installed(build.string()));
  EXPECT_FALSE(system_is_installed(elsewhere.string()));
  EXPECT_FALSE(system_is_installed(""));
}

TEST_F(DataFolder, MakesMissingParentsPrivateAndLeavesWhatIsThere) {
  const fs::path folder = root_ / "home/.local/share/skrandel";
  chmod(root_.c_str(), 0755);
  std::string reason;
  ASSERT_TRUE(system_make_folder(folder.string(), &reason)) << reason;
  EXPECT_TRUE(fs::is_directory(folder));
  for (const fs::path& made : {root_ / "home", root_ / "home/.local", folder}) {
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  }
  EXPECT_EQ(fs::status(root_).permissions() & fs::perms::all, static_cast<fs::perms>(0755));

  touch(folder / "skran.hof");
  EXPECT_TRUE(system_make_folder(folder.string(), &reason)) << "already there";
  EXPECT_TRUE(fs::exists(folder / "skran.hof"));
}

TEST_F(DataFolder, SaysWhyWhenNoFolderCanBeMade) {
  touch(root_ / "file");
  struct Case {
    fs::path path;
    const char* reason;
  };
  const Case cases[] = {
      {root_ / "file", "not a folder"},
      {root_ / "file/skrandel", "Not a directory"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(system_make_folder(c.path.string(), &reason)) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
  }
}

// This test program is neither a build's game nor an installed one: it keeps the current folder
// and makes nothing.
TEST_F(DataFolder, NoPlayerFolderOutsideAnInstall) {
  setenv("XDG_DATA_HOME", root_.c_str(), 1);
  EXPECT_FALSE(system_player_data_dir().has_value());
  EXPECT_FALSE(fs::exists(root_ / "skrandel"));
  unsetenv("XDG_DATA_HOME");
}

// A picture swapped for a FIFO while the program looks for its pictures: whenever the swap
// falls between a look at the name and the open, a blocking open would wait for a writer for
// good. The looks run in a child, which must come to its end.
TEST_F(DataFolder, APictureSwappedForAFifoNeverHoldsTheStart) {
  const fs::path picture = root_ / "arrows.pcx";
  const fs::path fifo = root_ / "swap";
  touch(picture);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atomic<bool> done{false};
    std::thread swapper([&] {
      while (!done) ::renameat2(AT_FDCWD, picture.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE);
    });
    for (int i = 0; i < 20000; ++i) system_is_installed(root_.string());
    done = true;
    swapper.join();
    _exit(0);
  }
  // Generous: the looks take well under a second; only a held open takes this long.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  EXPECT_EQ(ended, child) << "an open of the FIFO held the look for the pictures";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
