// A recorded game: the seed of its first board, each command that changed the game, and how
// far the draws for show moved the sequence before each board and each Teleport's landing.
// The layout is in docs/REPLAY.md.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/commands.h"

constexpr uint8_t replay_version = 1;
constexpr size_t replay_header_bytes = 18;
constexpr size_t replay_trailer_bytes = 17;
// Far more than any game that a person plays (a byte a turn), and a bound on what a file can
// make the player do.
constexpr size_t replay_max_bytes = 1u << 20;

// How the recording ended: cut short (the program was killed, or the file is still being
// written), over (the game went to the hall of fame's ranking) or left (Esc, a window close).
enum class ReplayEnd : uint8_t { CutShort = 0, Over = 1, Left = 2 };

namespace replay_flag {
constexpr uint8_t chosen_seed = 1;  // --seed: the draws for show were kept apart
constexpr uint8_t daily = 2;        // --daily, the board of the day
constexpr uint8_t known = chosen_seed | daily;
}  // namespace replay_flag

struct ReplayItem {
  bool is_gap = false;
  TurnCommand command = TurnCommand::Stay;
  bool repeat = false;  // carried out by a Shift repeat (which scores nothing)
  uint64_t gap = 0;     // draws for show since the previous board or landing
};

struct ReplayResult {
  ReplayEnd end = ReplayEnd::CutShort;
  int level = 0;
  int score = 0;
  int turns = 0;  // the Grindles' moves
};

struct Replay {
  uint8_t flags = 0;
  uint32_t seed = 0;      // the generator's register as the first board is drawn
  int64_t started_s = 0;  // seconds since 1970, UTC
  std::vector<ReplayItem> items;
  ReplayResult result;
};

std::vector<uint8_t> replay_encode_header(const Replay& replay);
void replay_encode_item(const ReplayItem& item, std::vector<uint8_t>& out);
// The trailer for the bytes before it, whose checksum so far is crc (of header and items).
std::vector<uint8_t> replay_encode_trailer(const ReplayResult& result, uint32_t crc);
std::vector<uint8_t> replay_encode(const Replay& replay);

// CRC-32 (the zlib one), continued from crc over the bytes; 0 starts it.
uint32_t replay_crc(uint32_t crc, const uint8_t* bytes, size_t count);

// Reads a whole file; false with one line saying what is wrong.
bool replay_decode(const uint8_t* bytes, size_t count, Replay& replay, std::string& problem);
