// A lock held only for a moment at start-up, by anyone who can read the file, costs the games
// of the run nothing: the next save opens the file again and merges with what it holds. On
// each system.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "halloffame/hof_file.h"
#include "hosts/headless/host_headless.h"
#include "system/record_file.h"

namespace {

namespace fs = std::filesystem;

HallOfFame stored_table() {
  HallOfFame r{};
  std::strcpy(r.last_name, "Ada");
  r.created = 1600000000;
  r.games_played = 7;
  r.average_score = 412.5f;
  for (int i = 0; i < 10; ++i) {
    r.entries[i].score = 5000 - 400 * i;  // 5000 .. 1400
    r.entries[i].level = static_cast<int16_t>(12 - i);
    std::strcpy(r.entries[i].name, "Ada");
  }
  return r;
}

std::vector<uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string printed_by(void (*step)()) {
  testing::internal::CaptureStdout();
  step();
  return testing::internal::GetCapturedStdout();
}

fs::path folder;

TEST(HofRetry, ALockHeldAtStartUpIsTriedAgainAtTheNextSave) {
  headless_reset();
  folder = fs::temp_directory_path() / "skrandel_hof_retry";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path path = folder / "skran.hof";
  std::vector<uint8_t> before(hof_file_bytes, 0x5C);  // section 1 stays as it is
  hof_encode_section(stored_table(), before.data());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(before.data()), hof_file_bytes);

  RecordFile holder;  // another copy of the game, holding the lock for a moment
  ASSERT_TRUE(record_open(path.string(), holder).ok());
  record_use_lock_file(holder, path.string());
  ASSERT_TRUE(record_lock(holder).ok());
  testing::internal::CaptureStderr();
  EXPECT_EQ(printed_by([] { hof_open(folder.string().c_str(), "skran.hof"); }), "\a");
  EXPECT_EQ(printed_by([] { hof_read(0); }), "\a");
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "locked by another process; tried again at the next save"),
            std::string::npos);
  hof.games_played = 1;  // one game of 3100 points, as hof_insert leaves it
  hof.average_score = 3100.0f;
  hof.entries[0] = HofEntry{3100, 2, "Eve"};

  testing::internal::CaptureStderr();
  EXPECT_EQ(printed_by([] { hof_write(0); }), "\a") << "still held";
  EXPECT_NE(testing::internal::GetCapturedStderr().find("locked by another process"),
            std::string::npos);
  EXPECT_EQ(file_bytes(path), before);
  record_close(holder);
  EXPECT_EQ(printed_by([] { hof_write(0); }), "");
  hof_close();

  const std::vector<uint8_t> after = file_bytes(path);
  ASSERT_EQ(after.size(), static_cast<size_t>(hof_file_bytes));
  EXPECT_EQ(std::vector<uint8_t>(after.begin() + hof_section_bytes, after.end()),
            std::vector<uint8_t>(before.begin() + hof_section_bytes, before.end()));
  HallOfFame saved{};
  hof_decode_section(after.data(), saved);
  EXPECT_EQ(saved.games_played, 8);
  EXPECT_FLOAT_EQ(saved.average_score, (7 * 412.5f + 3100) / 8);
  EXPECT_EQ(saved.created, 1600000000);
  EXPECT_EQ(saved.entries[4].score, 3400);
  EXPECT_EQ(saved.entries[5].score, 3100);
  EXPECT_STREQ(saved.entries[5].name, "Eve");
  EXPECT_EQ(saved.entries[9].score, 1800);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
