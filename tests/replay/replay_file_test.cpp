// The replay file on its own: what is written reads back the same, and every kind of damage
// is refused with a line that says what is wrong, never a crash or a wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "rules/state.h"

namespace {

ReplayItem command(TurnCommand c, bool repeat = false) {
  ReplayItem item;
  item.command = c;
  item.repeat = repeat;
  return item;
}

ReplayItem gap(uint64_t draws) {
  ReplayItem item;
  item.is_gap = true;
  item.gap = draws;
  return item;
}

// A short real game (an ordinary one: its counts are the drift's), played through the rules
// to find out how it ends.
Replay short_game() {
  Replay replay;
  replay.seed = 4242;
  replay.started_s = 1766000000;
  replay.items.push_back(command(TurnCommand::Up));
  replay.items.push_back(command(TurnCommand::Left));
  replay.items.push_back(gap(30));  // a Teleport's count comes before it
  replay.items.push_back(command(TurnCommand::Teleport));
  replay.items.push_back(command(TurnCommand::Stay, true));
  replay.items.push_back(command(TurnCommand::Sonic));
  replay.items.push_back(command(TurnCommand::GiveUp));
  replay.result.end = ReplayEnd::Over;
  const PlaybackOutcome played = [&] {
    Replay probe = replay;
    return replay_play_back(probe);
  }();
  replay.result = played.result;
  return replay;
}

bool same(const ReplayItem& a, const ReplayItem& b) {
  if (a.is_gap != b.is_gap) return false;
  return a.is_gap ? a.gap == b.gap : a.command == b.command && a.repeat == b.repeat;
}

std::string problem_of(const std::vector<uint8_t>& bytes) {
  Replay replay;
  std::string problem;
  if (!replay_decode(bytes.data(), bytes.size(), replay, problem)) return problem;
  const PlaybackOutcome outcome = replay_play_back(replay);
  return outcome.ok ? "" : outcome.problem;
}

std::vector<uint8_t> with_fresh_checksum(std::vector<uint8_t> bytes) {
  const size_t at = bytes.size() - 4;
  const uint32_t crc = replay_crc(0, bytes.data(), at);
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
  return bytes;
}

TEST(ReplayFile, EveryItemReadsBackAsWritten) {
  Replay replay;
  replay.flags = replay_flag::chosen_seed | replay_flag::daily;
  replay.seed = 0xDEADBEEF;
  replay.started_s = -5;  // before 1970 still reads back
  for (int c = 0; c < turn_command_count; ++c) {
    replay.items.push_back(command(static_cast<TurnCommand>(c), c % 2 == 0));
  }
  for (uint64_t draws : std::vector<uint64_t>{0, 1, 62, 63, 64, 200, 1ull << 35, UINT64_MAX}) {
    replay.items.push_back(gap(draws));
  }
  replay.result = {ReplayEnd::Left, 131, 2000000000, 123456};
  const std::vector<uint8_t> bytes = replay_encode(replay);

  Replay back;
  std::string problem;
  ASSERT_TRUE(replay_decode(bytes.data(), bytes.size(), back, problem)) << problem;
  EXPECT_EQ(back.flags, replay.flags);
  EXPECT_EQ(back.seed, replay.seed);
  EXPECT_EQ(back.started_s, replay.started_s);
  ASSERT_EQ(back.items.size(), replay.items.size());
  for (size_t i = 0; i < replay.items.size(); ++i)
    EXPECT_TRUE(same(back.items[i], replay.items[i])) << i;
  EXPECT_EQ(back.result.end, ReplayEnd::Left);
  EXPECT_EQ(back.result.level, 131);
  EXPECT_EQ(back.result.score, 2000000000);
  EXPECT_EQ(back.result.turns, 123456);
  // A command is one byte, and so is a short count of draws.
  EXPECT_EQ(bytes.size(), replay_header_bytes + replay_trailer_bytes + turn_command_count + 3 +
                              (1 + 1) + (1 + 1) + (1 + 2) + (1 + 5) + (1 + 10));
}

TEST(ReplayFile, TheSequenceJumpsAheadAsFarAsItSteps) {
  for (uint32_t seed : {0u, 1u, 77u, 0xFFFFFFFFu}) {
    uint32_t stepped = seed;
    for (uint64_t draws = 0; draws <= 300; ++draws) {
      ASSERT_EQ(random_sequence_after(seed, draws), stepped) << seed << " " << draws;
      stepped = stepped * 1103515245u + 12345u;
    }
    const uint64_t far = (1ull << 40) + 12345;
    EXPECT_EQ(random_sequence_after(random_sequence_after(seed, far), far),
              random_sequence_after(seed, 2 * far));
    EXPECT_EQ(random_sequence_after(seed, 1ull << 32), seed);  // the generator's full period
  }
}

TEST(ReplayFile, AShortGamePlaysBackToItsFigures) {
  const Replay replay = short_game();
  const std::vector<uint8_t> bytes = replay_encode(replay);
  EXPECT_EQ(problem_of(bytes), "");
  EXPECT_EQ(replay.result.end, ReplayEnd::Over);
  EXPECT_EQ(replay.result.level, 1);
  EXPECT_GE(replay.result.turns, 4);  // the Teleport under a repeat may take the turn back
}

TEST(ReplayFile, EveryTruncationIsRefused) {
  const std::vector<uint8_t> bytes = replay_encode(short_game());
  for (size_t length = 0; length < bytes.size(); ++length) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
    const std::string problem = problem_of(cut);
    EXPECT_TRUE(problem.starts_with("truncated") || problem.starts_with("damaged or truncated"))
        << length << ": " << problem;
  }
}

TEST(ReplayFile, EveryFlippedBitIsRefused) {
  const std::vector<uint8_t> bytes = replay_encode(short_game());
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<uint8_t> flipped = bytes;
      flipped[at] = static_cast<uint8_t>(flipped[at] ^ (1u << bit));
      EXPECT_NE(problem_of(flipped), "") << at << " bit " << bit;
    }
  }
}

struct BadFile {
  const char* what;
  size_t at;  // the byte changed (before the checksum is made right again)
  uint8_t value;
  std::string expected;  // the start of the line
};

TEST(ReplayFile, DamageThatKeepsTheChecksumIsStillRefused) {
  const std::vector<uint8_t> good = replay_encode(short_game());
  const size_t body = replay_header_bytes;
  const size_t trailer = good.size() - replay_trailer_bytes;
  const BadFile cases[] = {
      {"newer version", 4, 2, "made by a newer Skrandel (replay version 2, this one reads 1)"},
      {"version 0", 4, 0, "unknown replay version 0"},
      {"foreign magic", 0, 'X', "not a Skrandel replay"},
      {"unknown flag", 5, 0x80, "damaged: unknown flags"},
      {"unknown command", body, 0x0F, "damaged: an unknown command byte"},
      {"unknown item", body, 0x85, "damaged: an unknown item byte"},
      {"count for a command", body, 0x41, "damaged: a count of draws where a command belongs"},
      {"command for a count", body + 2, 0x0A, "damaged: a command where a count of draws belongs"},
      {"unknown ending", trailer, 9, "damaged: an unknown ending"},
      {"another score", trailer + 5, 0x7F, "does not play back to what it records"},
      {"another seed", 6, 0x11, "does not play back to what it records"},
      {"negative level", trailer + 4, 0x80, "damaged: a negative level or turn count"},
  };
  for (const BadFile& c : cases) {
    std::vector<uint8_t> bytes = good;
    bytes[c.at] = c.value;
    const std::string problem = problem_of(with_fresh_checksum(bytes));
    EXPECT_TRUE(problem.starts_with(c.expected)) << c.what << ": " << problem;
  }
}

TEST(ReplayFile, HugeCountsAndSizesAreRefusedOrJumpedAtOnce) {
  Replay replay = short_game();
  std::vector<uint8_t> bytes = replay_encode(replay);
  const std::vector<uint8_t> trailer(bytes.end() - replay_trailer_bytes, bytes.end());
  const std::vector<uint8_t> head(bytes.begin(), bytes.end() - replay_trailer_bytes);

  // A count of draws one byte longer than any 64-bit number.
  std::vector<uint8_t> too_long = head;
  too_long.push_back(0x7F);
  for (int i = 0; i < 10; ++i) too_long.push_back(0xFF);
  too_long.push_back(0x01);
  too_long.insert(too_long.end(), trailer.begin(), trailer.end());
  EXPECT_EQ(problem_of(with_fresh_checksum(too_long)), "damaged: a count too large");

  // A count that runs into the trailer.
  std::vector<uint8_t> open_count = head;
  open_count.push_back(0x7F);
  open_count.push_back(0x80);
  open_count.insert(open_count.end(), trailer.begin(), trailer.end() - 4);
  open_count.resize(open_count.size() + 4);
  const std::string open_problem = problem_of(with_fresh_checksum(open_count));
  EXPECT_TRUE(open_problem.starts_with("damaged")) << open_problem;

  // The largest count of draws is a jump, not a loop: the landing moves, at once.
  const PlaybackOutcome before = replay_play_back(replay);
  replay.items[2] = gap(UINT64_MAX);
  const PlaybackOutcome after = replay_play_back(replay);
  EXPECT_NE(std::vector<Cell>(before.board.cells, before.board.cells + board_squares),
            std::vector<Cell>(after.board.cells, after.board.cells + board_squares));

  // A million commands more than the cap, and turns far beyond the game.
  std::vector<uint8_t> huge = head;
  huge.resize(replay_max_bytes + 1, 0x0A);
  huge.insert(huge.end(), trailer.begin(), trailer.end());
  EXPECT_EQ(problem_of(with_fresh_checksum(huge)), "too large for a replay");
  bytes[bytes.size() - 8] = 0x7F;  // the turn count's top byte
  EXPECT_TRUE(problem_of(with_fresh_checksum(bytes)).starts_with("does not play back"));
}

TEST(ReplayFile, CommandsAfterTheEndOfTheGameAreRefused) {
  Replay replay = short_game();
  replay.items.push_back(command(TurnCommand::Up));
  EXPECT_EQ(problem_of(replay_encode(replay)), "damaged: commands after the end of the game");
}

// A window closed (or a signal) as the game came to read a command leaves no Exit: the game
// ends where its recorded turns do, also in a Last Stand, which reads no command.
TEST(ReplayFile, AGameLeftWithoutAnExitEndsAtItsRecordedTurns) {
  Replay replay;
  replay.seed = 4242;
  replay.items.push_back(command(TurnCommand::Up));
  replay.items.push_back(command(TurnCommand::LastStand));
  for (int turns : {2, 4}) {  // the Last Stand began with the second turn
    replay.result = {ReplayEnd::Left, 1, 0, turns};
    PlaybackOutcome outcome = replay_play_back(replay);
    EXPECT_EQ(outcome.result.end, ReplayEnd::Left) << turns;
    EXPECT_EQ(outcome.result.turns, turns);
    replay.result = outcome.result;
    outcome = replay_play_back(replay);
    EXPECT_TRUE(outcome.ok) << outcome.problem;
  }
  replay.result = {ReplayEnd::Left, 1, 0, 0};  // before the commands it still holds
  EXPECT_FALSE(replay_play_back(replay).ok);
}

TEST(ReplayFile, PlayingBackLeavesTheGameAsItWas) {
  game.level = 7;
  game.score = 1234;
  game.seed = 99;
  board_cell_at(3, 4) = Cell::Heap;
  show_draws.from_game = 5;
  const PlaybackOutcome outcome = replay_play_back(short_game());
  EXPECT_TRUE(outcome.ok) << outcome.problem;
  EXPECT_EQ(game.level, 7);
  EXPECT_EQ(game.score, 1234);
  EXPECT_EQ(game.seed, 99u);
  EXPECT_EQ(board_cell_at(3, 4), Cell::Heap);
  EXPECT_EQ(show_draws.from_game, 5u);
}

}  // namespace
