// The file a game is recorded into as it goes: after every checkpoint it holds exactly the bytes
// of the whole recording so far, as replay_encode() makes them at once, whatever came between.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "replay/replay_format.h"
#include "replay/replay_store.h"

namespace {

namespace fs = std::filesystem;

// The one file in the folder.
std::vector<uint8_t> file_in(const std::string& folder, std::string* name = nullptr) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    found.push_back(entry.path());
  }
  // Not an ASSERT, which can't be used in a function that returns a value; the empty check below
  // then keeps found[0] in range. Exactly one file also means that finishing leaves no second file
  // under the unfinished name.
  EXPECT_EQ(found.size(), 1u);
  if (found.empty()) return {};
  if (name != nullptr) *name = found[0].filename().string();
  std::ifstream in(found[0], std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A number from 0 to count - 1; count must not be 0. The raw mt19937 sequence is fixed by the
// standard, so a seed gives the same recording with every library.
uint32_t below(std::mt19937& random, uint32_t count) {
  return static_cast<uint32_t>(random() % count);
}

ReplayItem random_item(std::mt19937& random) {
  ReplayItem item;
  const uint32_t kind = below(random, 8);
  if (kind == 0) {
    item.is_gap = true;
    // Edges of the encoded length: up to 62 a count takes one byte, from 63 it takes two, 200
    // takes three and UINT64_MAX eleven.
    const uint64_t gaps[] = {0, 62, 63, 64, 200, UINT64_MAX};
    item.gap = below(random, 2) == 0 ? gaps[below(random, static_cast<uint32_t>(std::size(gaps)))]
                                     : below(random, 1000);
  } else {
    item.command =
        static_cast<TurnCommand>(below(random, static_cast<uint32_t>(turn_command_count)));
    item.repeat = below(random, 4) == 0;
  }
  return item;
}

TEST(ReplayWriter, TheFileIsTheWholeRecordingAfterEveryCheckpoint) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // mkdtemp() writes the real name over the X's, so the string must be writable and is the
    // folder's path only afterwards.
    std::string made = (fs::temp_directory_path() / "skrandel-writer-XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    // Not created here: the writer has to make this subfolder itself.
    const std::string folder = (fs::path(made) / "replays").string();
    std::mt19937 random(seed);
    Replay replay;
    replay.flags = static_cast<uint8_t>(below(random, 4));
    replay.seed = static_cast<uint32_t>(random());
    replay.started_s = 1766000000 + seed;
    {
      ReplayWriter writer;
      writer.begin(folder, replay);
      // May be 0, and then finish() comes without any checkpoint before it.
      const uint32_t turns = below(random, 300);
      for (uint32_t turn = 0; turn < turns; ++turn) {
        // None, one or several items a turn, as a turn may record.
        for (uint32_t n = below(random, 4); n > 0; --n) {
          // The same item goes to the plain Replay, which is the reference, and to the writer
          // under test.
          replay.items.push_back(random_item(random));
          writer.add(replay.items.back());
        }
        // The level rises every 50 turns (turn 120 gives 3), and the score runs from -100 to 4899,
        // so negative ones are written too.
        replay.result = {ReplayEnd::CutShort, static_cast<int>(1 + turn / 50),
                         static_cast<int>(below(random, 5000)) - 100, static_cast<int>(turn)};
        writer.checkpoint(replay.result);
        // New items belong where the last checkpoint's trailer stood, so a trailer left in place
        // would show here. A turn without items changes the trailer alone.
        ASSERT_EQ(file_in(folder), replay_encode(replay)) << "seed " << seed << " turn " << turn;
      }
      // No checkpoint follows this item, so finish() has to write it out.
      replay.items.push_back(random_item(random));
      writer.add(replay.items.back());
      replay.result.end = below(random, 2) == 0 ? ReplayEnd::Over : ReplayEnd::Left;
      writer.finish(replay.result);
    }
    std::string name;
    EXPECT_EQ(file_in(folder, &name), replay_encode(replay)) << "seed " << seed;
    // The eight hex digits are only checked for their form; level and score must be those of the
    // final result, a negative score with its minus sign.
    EXPECT_TRUE(
        std::regex_match(name, std::regex(replay_stamp(replay.started_s) + replay_kind(replay) +
                                          "-[0-9a-f]{8}_L" + std::to_string(replay.result.level) +
                                          "_S" + std::to_string(replay.result.score) + "\\.skr")))
        << name;
    fs::remove_all(made);
  }
}

// A game of a chosen board says which in its name, unfinished and finished.
TEST(ReplayWriter, SeededAndDailyGamesAreNamed) {
  // Both names are regular expressions that the whole file name must match.
  struct Case {
    uint8_t flags;
    uint32_t seed;
    const char* unfinished;
    const char* finished;
  };
  // The stamp is 1766000000 in UTC, whatever the local time zone. The seed is named only for a
  // chosen board that is not the daily one: 77 and 812 don't appear.
  const Case cases[] = {
      {0, 77, "2025-12-17_193320-[0-9a-f]{8}_unfinished\\.skr",
       "2025-12-17_193320-[0-9a-f]{8}_L2_S90\\.skr"},
      {replay_flag::chosen_seed, 4321, "2025-12-17_193320_seed4321-[0-9a-f]{8}_unfinished\\.skr",
       "2025-12-17_193320_seed4321-[0-9a-f]{8}_L2_S90\\.skr"},
      {replay_flag::chosen_seed | replay_flag::daily, 812,
       "2025-12-17_193320_daily-[0-9a-f]{8}_unfinished\\.skr",
       "2025-12-17_193320_daily-[0-9a-f]{8}_L2_S90\\.skr"},
  };
  for (const Case& c : cases) {
    std::string made = (fs::temp_directory_path() / "skrandel-names-XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const std::string folder = (fs::path(made) / "replays").string();
    Replay replay;
    replay.flags = c.flags;
    replay.seed = c.seed;
    replay.started_s = 1766000000;
    ReplayWriter writer;
    writer.begin(folder, replay);
    // Even without an item, a checkpoint must leave a file under the unfinished name.
    writer.checkpoint(ReplayResult{ReplayEnd::CutShort, 1, 0, 0});
    std::string name;
    file_in(folder, &name);
    EXPECT_TRUE(std::regex_match(name, std::regex(c.unfinished))) << name;
    // Level 2 and score 90 differ from the checkpoint's 1 and 0, so the name must come from this
    // result.
    writer.finish(ReplayResult{ReplayEnd::Over, 2, 90, 12});
    file_in(folder, &name);
    EXPECT_TRUE(std::regex_match(name, std::regex(c.finished))) << name;
    fs::remove_all(made);
  }
}

}  // namespace
