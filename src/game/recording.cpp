#include "game/recording.h"

#include <cstdlib>

#include "game/left_games.h"
#include "replay/replay_store.h"
#include "rules/state.h"
#include "system/host.h"

namespace {

struct Recording {
  bool on = false;
  uint8_t flags = 0;
  int chosen_seed = 0;
  bool daily = false;
  bool first_draw = true;
  uint64_t show_mark = 0;
  int turns = 0;
  bool options_apart = false;  // what the command line asks of the draws for show
  ReplayWriter writer;
};

Recording recording;

ReplayResult so_far(ReplayEnd end) {
  ReplayResult result;
  result.end = end;
  result.level = game.level;
  result.score = game.score;
  result.turns = recording.turns;
  return result;
}

// The first board fixes the seed; every board and landing after it notes how far the draws
// for show moved the sequence since the one before.
void watch_draws() {
  if (recording.first_draw) {
    recording.first_draw = false;
    const int64_t started_s = host_calendar_seconds();
    // Each game of the day takes its own start's date, however long the program has run.
    if (recording.daily) recording.chosen_seed = daily_seed(started_s);
    if (recording.chosen_seed != 0) game.seed = static_cast<uint32_t>(recording.chosen_seed);
    Replay header;
    header.flags = recording.flags;
    header.seed = game.seed;
    header.started_s = started_s;
    if (recording.on) recording.writer.begin(replay_folder(game.hof_dir), header);
  } else {
    ReplayItem item;
    item.is_gap = true;
    item.gap = show_draws.from_game - recording.show_mark;
    recording.writer.add(item);
  }
  recording.show_mark = show_draws.from_game;
}

}  // namespace

void recording_configure(const GameOptions& options) {
  recording.on = options.record && options.replay.empty();
  recording.daily = options.daily;
  recording.chosen_seed = options.daily ? daily_seed(host_calendar_seconds()) : options.seed;
  recording.flags = 0;
  if (recording.chosen_seed != 0) recording.flags |= replay_flag::chosen_seed;
  if (options.daily) recording.flags |= replay_flag::daily;
  if (recording.chosen_seed != 0) {
    show_draws.apart = true;
    show_draws.own_seed = static_cast<uint32_t>(host_calendar_seconds());
  }
  recording.options_apart = show_draws.apart;
}

bool recording_is_on() { return recording.on; }

void recording_start_game() {
  recording.first_draw = true;
  recording.turns = 0;
  show_draws.apart = recording.options_apart;
  // Without a recording the chosen seed still starts every game.
  random_set_draw_watch(recording.on || recording.chosen_seed != 0 ? watch_draws : nullptr);
}

void recording_command(TurnCommand command, bool repeat) {
  ReplayItem item;
  item.command = command;
  item.repeat = repeat;
  recording.writer.add(item);
}

void recording_turn_done() { ++recording.turns; }

void recording_continue(TakenReplay& taken, int turns) {
  recording.first_draw = false;
  recording.turns = turns;
  // The game's own choice, whatever this run's command line says.
  show_draws.apart = (taken.replay.flags & replay_flag::chosen_seed) != 0;
  recording.show_mark = show_draws.from_game;
  recording.writer.resume(taken);
  random_set_draw_watch(watch_draws);
}

void recording_checkpoint() {
  // The game is still running, so the result says CutShort; Left or Over comes from
  // recording_end_game.
  if (recording.on) recording.writer.checkpoint(so_far(ReplayEnd::CutShort));
}

namespace {

// A game left with turns played waits in its file for the next start to continue it (a game
// whose player was caught is over, whatever ended the program next).
bool left_to_continue() {
  return game.mode == Mode::Quit && recording.turns > 0 && left_games_wait_to_continue();
}

}  // namespace

void recording_end_game() {
  random_set_draw_watch(nullptr);
  if (!recording.on) return;
  if (left_to_continue()) {
    recording.writer.leave();
    return;
  }
  const bool left = game.mode == Mode::Quit;
  // A game that scored is counted through its replay.
  recording.writer.finish(so_far(left ? ReplayEnd::Left : ReplayEnd::Over),
                          !left && game.score != 0);
}

ReplayResult recording_result() { return so_far(ReplayEnd::Over); }

std::string recording_finished_path() {
  return recording.on ? recording.writer.finished_path() : std::string();
}

std::string recording_finished_daily_game() {
  if (!recording.daily || game.mode == Mode::Quit) return {};
  return recording_finished_path();
}

void recording_tidy() {
  if (recording.on) recording.writer.tidy_folder();
}
