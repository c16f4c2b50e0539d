/*
 * Plays a recording through the rules' own turn loop and judges whether it ends as it says. The
 * turn loop pulls commands from the cursor, while the rules' draw watch pulls the counts of draws;
 * both move one index through the same items, so an item met by the wrong side marks the recording
 * as damaged. The rules work on the global game and board, so replay_play_back keeps copies,
 * installs the cursor, plays level after level, compares the figures and puts the globals back.
 */
#include "replay/replay_player.h"

#include "rules/daily.h"
#include "rules/level.h"
#include "rules/report.h"
#include "rules/state.h"
#include "rules/turns.h"

namespace {

// The draw watch is a plain function without arguments, so the cursor it serves has to be
// reachable from here.
ReplayCursor* watching = nullptr;

void watch() {
  if (watching != nullptr) watching->random_draws_begin();
}

// The recording as the source of the rules' turn loop.
struct Playback final : CommandSource {
  ReplayCursor cursor;
  int turns = 0;
  bool out_of_commands = false;
  bool stopped = false;  // at a problem
  explicit Playback(const Replay& replay) : cursor(replay) {}

  // The draw watch returns nothing to the rules, so a problem it met while a board was drawn is
  // first noticed here. Quit is set for a recorded leave so that the outcome reads as Left.
  bool level_ends_before_turn() override {
    if (!cursor.problem().empty()) {
      stopped = true;
      return true;
    }
    if (cursor.left_here(turns)) {
      game.mode = Mode::Quit;
      return true;
    }
    return false;
  }
  // A misplaced count also lands here as if the commands had run out; replay_play_back tells the
  // two apart by asking for the cursor's problem first.
  std::optional<GivenCommand> next_command() override {
    GivenCommand given;
    if (cursor.take_command(given)) return given;
    out_of_commands = true;
    return std::nullopt;
  }
  void player_turn_done() override {
    game.prev_x = game.player_x;
    game.prev_y = game.player_y;
  }
  // The move that catches the player counts as a turn too, so the count goes up before the test.
  // An Exit recorded after the catch turns GameOver into Quit, and the outcome from Over into
  // Left.
  void grindles_moved(bool over) override {
    ++turns;
    if (over && game.mode == Mode::GameOver && cursor.take_leave_after_catch()) {
      game.mode = Mode::Quit;
    }
  }

  // Stops at a problem or where the commands run out (a recording cut short).
  bool game_play_level() {
    level_start();
    turns_play(*this);
    // Without level_end, the state stays as the last command that was carried out left it.
    if (stopped || out_of_commands) return false;
    level_end();
    return true;
  }
};

std::string figures(const ReplayResult& result) {
  return "level " + std::to_string(result.level) + " score " + std::to_string(result.score) +
         " turns " + std::to_string(result.turns);
}

bool seed_is_chosen(uint32_t seed) {
  return seed >= static_cast<uint32_t>(min_chosen_seed) &&
         seed <= static_cast<uint32_t>(max_chosen_seed);
}

// A start at 00:20 UTC is second 1200 of its day, below 3600, so the seed of the day before passes
// as well; from 01:00:00 on only the day's own seed does.
bool seed_fits_its_day(const Replay& replay) {
  const int64_t day = daily_utc_day(replay.started_s);
  const auto seed_of = [](int64_t d) { return static_cast<uint32_t>(daily_seed_of_day(d)); };
  if (replay.seed == seed_of(day)) return true;
  // A game begun just before midnight may read its start just after; builds before this one
  // also took the day's seed as the program started.
  return daily_utc_second_of_day(replay.started_s) < replay_daily_grace_s &&
         replay.seed == seed_of(day - 1);
}

// A count of 0 must pass: the cursor needs a count at each board after the first, even when a
// chosen seed means that nothing was drawn for show.
bool has_draws_for_show(const Replay& replay) {
  for (const ReplayItem& item : replay.items) {
    if (item.is_gap && item.gap != 0) return true;
  }
  return false;
}

}  // namespace

// With flags 2 (daily alone) the recording is refused at once. Without either flag, every seed is
// accepted and the counts are left to the playback.
std::string replay_origin_problem(const Replay& replay) {
  const bool chosen = (replay.flags & replay_flag::chosen_seed) != 0;
  const bool daily = (replay.flags & replay_flag::daily) != 0;
  if (daily && !chosen) return "impossible: a board of the day without its chosen seed";
  if (!chosen) return "";
  if (!seed_is_chosen(replay.seed)) {
    return "impossible: a chosen seed outside " + std::to_string(min_chosen_seed) + "-" +
           std::to_string(max_chosen_seed) + " (" + std::to_string(replay.seed) + ")";
  }
  if (daily && !seed_fits_its_day(replay)) {
    return "impossible: a board of the day whose seed " + std::to_string(replay.seed) +
           " is not the seed of its start's date";
  }
  // A chosen seed draws for show from a sequence of its own.
  if (has_draws_for_show(replay)) return "impossible: a count of draws for show with a chosen seed";
  return "";
}

// One call can use up two items: for a count of 5 followed by a Teleport it stores the 5, returns
// the Teleport and leaves the index after both. The 5 is applied when the landing asks for its
// draws.
bool ReplayCursor::take_command(GivenCommand& given) {
  if (at_end() || !problem_.empty()) return false;
  // A Teleport's count of draws comes before it: it was counted as the Teleport began.
  if (replay_.items[next_].is_gap) {
    // The bound is tested first, so a count that is the very last item becomes a problem instead
    // of a read past the end.
    const bool teleport_follows = next_ + 1 < replay_.items.size() &&
                                  !replay_.items[next_ + 1].is_gap &&
                                  replay_.items[next_ + 1].command == TurnCommand::Teleport;
    if (!teleport_follows) {
      problem_ = "damaged: a count of draws where a command belongs";
      return false;
    }
    landing_gap_ = replay_.items[next_++].gap;
    has_landing_gap_ = true;
  }
  const ReplayItem& item = replay_.items[next_++];
  given = {item.command, item.repeat};
  return true;
}

// Commands that run out at another turn than the recorded one do not count as a leave: the loop
// then asks for a command, gets none, and the outcome is CutShort.
bool ReplayCursor::left_here(int turns) const {
  return at_end() && problem_.empty() && replay_.result.end == ReplayEnd::Left &&
         turns == replay_.result.turns;
}

// Any other item stays where it is, so replay_play_back finds the cursor short of its end and
// reports commands after the end of the game.
bool ReplayCursor::take_leave_after_catch() {
  if (at_end() || !problem_.empty()) return false;
  const ReplayItem& item = replay_.items[next_];
  if (item.is_gap || item.command != TurnCommand::Exit) return false;
  ++next_;
  return true;
}

// The first call sets the seed and uses no item. A landing comes before the board case because
// take_command has already used up its count, and the next item belongs to something else.
void ReplayCursor::random_draws_begin() {
  if (!seeded_) {
    game.seed = replay_.seed;
    seeded_ = true;
    return;
  }
  if (has_landing_gap_) {
    has_landing_gap_ = false;
    game.seed = random_sequence_after(game.seed, landing_gap_);
    return;
  }
  if (!problem_.empty()) return;
  // Running out of items is a problem here, unlike in take_command.
  if (at_end() || !replay_.items[next_].is_gap) {
    problem_ = "damaged: a command where a count of draws belongs";
    return;
  }
  game.seed = random_sequence_after(game.seed, replay_.items[next_++].gap);
}

void replay_watch_draws_with(ReplayCursor* cursor) {
  watching = cursor;
  random_set_draw_watch(cursor != nullptr ? watch : nullptr);
}

PlaybackOutcome replay_play_back(const Replay& replay) {
  PlaybackOutcome outcome;
  outcome.problem = replay_origin_problem(replay);
  if (!outcome.problem.empty()) return outcome;
  // Copies are taken only after the origin check, so the early return above has nothing to put
  // back.
  const GameState kept_game = game;
  const Board kept_board = board;
  Report* const kept_report = &rules_report();
  const DrawWatch kept_watch = random_draw_watch();
  ReplayCursor* const kept_cursor = watching;
  const ShowDraws kept_show = show_draws;
  Playback playback(replay);
  rules_report_set(nullptr);
  replay_watch_draws_with(&playback.cursor);

  game = GameState{};
  game.mode = Mode::Normal;
  while (playback.game_play_level() && state_level_goes_on(game.mode) && !game.score_out_of_range) {
  }
  // The cursor lives inside the local playback, so the watch must let go of it before this
  // function returns.
  watching = kept_cursor;
  random_set_draw_watch(kept_watch);
  rules_report_set(kept_report);

  outcome.result.level = game.level;
  outcome.result.score = game.score;
  outcome.result.turns = playback.turns;
  // Running out of commands is asked first, since the mode then says only where the game stood and
  // not how it ended.
  outcome.result.end = playback.out_of_commands  ? ReplayEnd::CutShort
                       : game.mode == Mode::Quit ? ReplayEnd::Left
                                                 : ReplayEnd::Over;
  const ReplayResult& recorded = replay.result;
  // The most telling cause goes first: a damaged recording would usually differ in its figures
  // too, and the last message would hide why.
  if (!playback.cursor.problem().empty()) {
    outcome.problem = playback.cursor.problem();
  } else if (game.score_out_of_range) {
    outcome.problem = "impossible: the score passes " + std::to_string(INT32_MAX);
  } else if (!playback.cursor.at_end()) {
    outcome.problem = "damaged: commands after the end of the game";
  } else if (outcome.result.level != recorded.level || outcome.result.score != recorded.score ||
             outcome.result.turns != recorded.turns || outcome.result.end != recorded.end) {
    outcome.problem = "does not play back to what it records (" + figures(recorded) +
                      "; played: " + figures(outcome.result) + ")";
  }
  outcome.ok = outcome.problem.empty();
  // The final board and state have to be copied out before the kept ones overwrite them.
  outcome.board = board;
  outcome.state = game;
  board = kept_board;
  game = kept_game;
  show_draws = kept_show;
  return outcome;
}
