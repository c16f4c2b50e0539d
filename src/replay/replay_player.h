// Playing a recording back through the rules: the commands in their order, the seed at the
// first board, the recorded moves of the sequence at every board and landing after it.
#pragma once
#include <string>

#include "replay/replay_format.h"
#include "rules/report.h"
#include "rules/state.h"

// Where a playback stands in the recording. The rules ask it for the sequence (through the
// draw watch) and the game loop for each command.
class ReplayCursor {
 public:
  explicit ReplayCursor(const Replay& replay) : replay_(replay) {}
  // The next command, or false at the end of the recording (or at a misplaced count).
  bool take_command(GivenCommand& given);
  // At a board or a landing: sets or moves the game's sequence as recorded.
  void random_draws_begin();
  // A game left as the game came to read a command (a window closed, a signal) has no Exit:
  // it ends where the recorded turns run out.
  bool left_here(int turns) const;
  // A game left while the capture was shown ends with an Exit after it (in the files of
  // earlier versions; a capture now ends the game).
  bool take_leave_after_catch();
  bool at_end() const { return next_ >= replay_.items.size(); }
  const std::string& problem() const { return problem_; }

 private:
  const Replay& replay_;
  size_t next_ = 0;
  bool seeded_ = false;
  bool has_landing_gap_ = false;
  uint64_t landing_gap_ = 0;
  std::string problem_;
};

// Installs the cursor as the rules' draw watch (nullptr takes it away again).
void replay_watch_draws_with(ReplayCursor* cursor);

struct PlaybackOutcome {
  bool ok = false;
  std::string problem;  // one line when not ok
  ReplayResult result;
  Board board{};      // as the game left it
  GameState state{};  // the same (the game's own settings in it are those of a fresh game)
};

// Why the game cannot have written a recording that starts so (its flags, its seed, its start
// and its counts of draws), or empty. A board of the day takes the seed of its start's UTC
// date, or of the day before for a start in a day's first hour (replay_daily_grace_s).
constexpr int64_t replay_daily_grace_s = 3600;
std::string replay_origin_problem(const Replay& replay);

// Plays the whole recording with the rules alone (no screen, no waits, no draws for show) and
// checks that it is one the game can write and that it ends as it says it did: the score
// within 32 bits. The game's own state is left as it was.
PlaybackOutcome replay_play_back(const Replay& replay);
