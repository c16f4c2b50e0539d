/*
 * Judges a submission through checks in a fixed order: playback, a finished end, then for a daily
 * game the seed, the opening and the closing of its board. The first check that fails returns a
 * fresh verdict holding only its problem, so game is filled in on acceptance alone. The replay's
 * fields are read only once playback has succeeded.
 */
#include "server/submission.h"

#include <mutex>

#include "replay/check_replay.h"
#include "rules/daily.h"
#include "server/calendar.h"

namespace {

// The rules keep one game in globals, so games are played one at a time.
std::mutex rules_in_use;

SubmissionVerdict refused(std::string problem) {
  SubmissionVerdict verdict;
  verdict.problem = std::move(problem);
  return verdict;
}

std::string sentence(std::string line) {
  if (!line.empty() && line.back() != '.') line += '.';
  return "The replay is refused: " + line;
}

// The date whose board a daily game belongs to: the date of its start, or the day before for
// a game started in the first hour after midnight with the day before's seed.
std::optional<int64_t> daily_game_day(uint32_t seed, int64_t started_s) {
  const int64_t day = daily_utc_day(started_s);
  if (static_cast<uint32_t>(daily_seed_of_day(day)) == seed) return day;
  // Reached only when the start date's own seed did not match, so a game begun just after midnight
  // with the new seed stays on the new board.
  const bool in_grace = daily_utc_second_of_day(started_s) < replay_daily_grace_s;
  if (in_grace && static_cast<uint32_t>(daily_seed_of_day(day - 1)) == seed) return day - 1;
  return std::nullopt;
}

std::vector<uint8_t> identity_of(const Replay& replay) {
  std::vector<uint8_t> identity;
  // Shifts put the low byte first on any machine: seed 0x01020304 gives 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) {
    identity.push_back(static_cast<uint8_t>(replay.seed >> shift));
  }
  for (const ReplayItem& item : replay.items) replay_encode_item(item, identity);
  return identity;
}

}  // namespace

// Day 100 closes as day 102 begins, so its board takes games through days 100 and 101.
int64_t submission_board_closes_at(int64_t day) { return (day + board_open_days) * seconds_a_day; }

SubmissionVerdict submission_judge(const std::vector<uint8_t>& bytes, int64_t now_s) {
  Replay replay;
  {
    // Held for the playback alone; the block's end or the early return releases it.
    const std::lock_guard<std::mutex> lock(rules_in_use);
    const PlaybackOutcome outcome = replay_check_bytes(bytes.data(), bytes.size(), replay);
    if (!outcome.ok) return refused(sentence(outcome.problem));
  }
  if (replay.result.end != ReplayEnd::Over) {
    return refused(replay.result.end == ReplayEnd::Left
                       ? "The game was left, not finished: only a game that is over is ranked."
                       : "The game was cut short, not finished: only a game that is over is "
                         "ranked.");
  }
  SubmissionVerdict verdict;
  verdict.game.board = free_board;
  if ((replay.flags & replay_flag::daily) != 0) {
    const std::optional<int64_t> day = daily_game_day(replay.seed, replay.started_s);
    if (!day) {
      return refused("The board of the day's game does not have the seed of the date it started.");
    }
    // started_s comes from the replay, so a start ahead of now_s can match its date's seed and
    // must be stopped here.
    if (*day > calendar_day_of(now_s)) {
      return refused("The game is of the board of " + calendar_date_text(*day) +
                     ", which has not begun.");
    }
    // The closing moment itself is already too late.
    if (now_s >= submission_board_closes_at(*day)) {
      return refused("The board of " + calendar_date_text(*day) + " closed at " +
                     calendar_moment_text(submission_board_closes_at(*day)) + ".");
    }
    verdict.game.board = calendar_date_text(*day);
  }
  verdict.accepted = true;
  verdict.game.seed = replay.seed;
  verdict.game.started_s = replay.started_s;
  verdict.game.result = replay.result;
  verdict.game.identity = identity_of(replay);
  return verdict;
}
