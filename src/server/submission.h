// A submitted replay judged by playing it with the rules alone: which board it belongs to and
// what it scored, or why it is refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay_format.h"

// The free board: every finished game that is not a board of the day's.
inline const std::string free_board = "free";

// A board of the day takes games until the end of the next UTC day.
constexpr int board_open_days = 2;

struct SubmittedGame {
  std::string board;  // "YYYY-MM-DD" or free_board
  uint32_t seed = 0;
  int64_t started_s = 0;
  ReplayResult result;
  // Who played it is not part of a game: the seed and the commands are (the canonical bytes of
  // the items, whatever the header's start says).
  std::vector<uint8_t> identity;
};

struct SubmissionVerdict {
  bool accepted = false;
  std::string problem;  // one sentence when refused (always a 422)
  SubmittedGame game;
};

// Decodes and plays bytes; a board of the day's game must be of a board still open at now_s.
SubmissionVerdict submission_judge(const std::vector<uint8_t>& bytes, int64_t now_s);

// The first moment a board of the day no longer takes games, and shows its replays.
int64_t submission_board_closes_at(int64_t day);
