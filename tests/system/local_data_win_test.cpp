// Where the Windows game keeps its hall of fame when the folder it was started from cannot be
// written: the player's own local application data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "system/data_dir.h"

namespace {

// Makes a new empty folder under the temp folder and returns its path. A failure is only recorded,
// not thrown, so the caller still gets the string back.
std::string fresh_folder() {
  std::string name = (std::filesystem::temp_directory_path() / "skrandel-local-XXXXXX").string();
  // mkdtemp writes the unique name over the six X's in place, which is why name is a plain,
  // writable string.
  EXPECT_NE(mkdtemp(name.data()), nullptr);
  return name;
}

TEST(LocalData, APathUnderLocalAppDataOnlyWhenThatIsAbsolute) {
  EXPECT_EQ(system_local_data_path("C:\\Users\\Player\\AppData\\Local"),
            "C:\\Users\\Player\\AppData\\Local\\Skrandel");
  EXPECT_EQ(system_local_data_path(nullptr), "");
  // Unset, empty and relative values give an empty string, which stands for no folder.
  EXPECT_EQ(system_local_data_path(""), "");
  EXPECT_EQ(system_local_data_path("AppData\\Local"), "");
}

TEST(LocalData, TheStartFolderWhileItCanBeWritten) {
  EXPECT_EQ(system_hof_folder_for(true, "C:\\Local"), std::nullopt);
  EXPECT_EQ(system_hof_folder_for(false, "C:\\Local"),
            std::optional<std::string>("C:\\Local\\Skrandel"));
  EXPECT_EQ(system_hof_folder_for(false, nullptr), std::nullopt)
      << "no folder known: the start folder";
}

TEST(LocalData, AFolderIsWritableWhenAFileCanBeMadeThere) {
  const std::string folder = fresh_folder();
  EXPECT_TRUE(system_folder_writable(folder));
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the probe leaves nothing behind";
  // The probe does not create the folder it is asked about, so a missing one counts as not
  // writable.
  EXPECT_FALSE(system_folder_writable(folder + "\\missing"));
  std::filesystem::remove_all(folder);
}

TEST(LocalData, AWritableStartFolderKeepsTheHallOfFame) {
  const std::string local = fresh_folder();
  // Points LOCALAPPDATA at an empty folder, so that anything made there needlessly would show.
  setenv("LOCALAPPDATA", local.c_str(), 1);
  EXPECT_EQ(system_player_data_dir(), std::nullopt) << "the tests' folder can be written";
  EXPECT_TRUE(std::filesystem::is_empty(local)) << "no folder made for nothing";
  std::filesystem::remove_all(local);
}

}  // namespace
