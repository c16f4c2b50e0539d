// Finished games played by a bot with the rules alone and written as the game writes them:
// a chosen seed (or the board of the day's), every count of draws 0, an ending "over".
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "rules/actions.h"
#include "rules/advance.h"
#include "rules/commands.h"
#include "rules/daily.h"
#include "rules/level.h"
#include "rules/report.h"
#include "rules/state.h"

struct BotGameAsked {
  uint8_t flags = replay_flag::chosen_seed;  // add replay_flag::daily for a board of the day
  uint32_t seed = 1;
  int64_t started_s = 0;
  int max_turns = 100;   // then the bot gives up (the game is over all the same)
  uint32_t choices = 1;  // seeds the bot's choice among its safe steps
};

namespace bot_detail {

constexpr int step_count = 9;  // up-left .. down-right, stay in the middle
constexpr int stay_index = 4;
constexpr int step_dx[step_count] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr int step_dy[step_count] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};

inline TurnCommand step_command(int k) {
  return static_cast<TurnCommand>(static_cast<int>(TurnCommand::UpLeft) + k);
}

// The game's draws at each board and landing, as a recording sees them.
struct Recorder {
  Replay* replay = nullptr;
  bool seeded = false;
  bool landing = false;
};
inline Recorder recorder;

inline void watch_draws() {
  if (!recorder.seeded) {
    game.seed = recorder.replay->seed;
    recorder.seeded = true;
  } else if (!recorder.landing) {
    // A new board: its count follows the last command of the level before.
    recorder.replay->items.push_back(ReplayItem{true, TurnCommand::Stay, false, 0});
  }
}

inline ReplayItem command_item(TurnCommand command) { return ReplayItem{false, command, false, 0}; }

// Whether a step leaves the player uncaught after the Grindles' answer, tried on a copy.
inline bool step_is_safe(int k) {
  const int tx = game.player_x + step_dx[k], ty = game.player_y + step_dy[k];
  if (!board_contains(tx, ty)) return false;
  const GameState game_then = game;
  const Board board_then = board;
  bool safe = false;
  if (command_carry_out_given(GivenCommand{step_command(k), false}) &&
      state_level_goes_on(game.mode) && (game.player_x == tx && game.player_y == ty)) {
    advance_grindles();
    safe = game.mode != Mode::GameOver;
  }
  game = game_then;
  board = board_then;
  return safe;
}

// A safe step at random, else a Teleport, else the Sonic Screwdriver, else staying put.
inline std::vector<ReplayItem> choose(std::mt19937& choices) {
  std::vector<int> safe;
  for (int k = 0; k < step_count; ++k) {
    if (step_is_safe(k)) safe.push_back(k);
  }
  if (!safe.empty()) {
    return {command_item(step_command(safe[choices() % safe.size()]))};
  }
  if (game.sonic_count > 0) return {command_item(TurnCommand::Sonic)};
  return {ReplayItem{true, TurnCommand::Stay, false, 0}, command_item(TurnCommand::Teleport)};
}

}  // namespace bot_detail

// The seed of a UTC day's board, as the game draws it.
inline uint32_t bot_daily_seed(int64_t day) {
  return static_cast<uint32_t>(daily_seed_of_day(day));
}

inline Replay bot_game(const BotGameAsked& asked) {
  using namespace bot_detail;
  Replay replay;
  replay.flags = asked.flags;
  replay.seed = asked.seed;
  replay.started_s = asked.started_s;
  std::mt19937 choices(asked.choices);
  recorder = Recorder{&replay};
  rules_report_set(nullptr);
  random_set_draw_watch(watch_draws);
  game = GameState{};
  game.mode = Mode::Normal;
  int turns = 0;
  bool levels_go_on = true;
  while (levels_go_on) {
    level_start();
    for (;;) {
      if (action_aid_takes_turn()) break;
      std::vector<ReplayItem> items =
          turns >= asked.max_turns ? std::vector<ReplayItem>{command_item(TurnCommand::GiveUp)}
                                   : choose(choices);
      recorder.landing = true;
      const bool used = command_carry_out_given(GivenCommand{items.back().command, false});
      recorder.landing = false;
      if (!used) {
        items = {command_item(TurnCommand::Stay)};
        command_carry_out_given(GivenCommand{TurnCommand::Stay, false});
      }
      replay.items.insert(replay.items.end(), items.begin(), items.end());
      game.prev_x = game.player_x;
      game.prev_y = game.player_y;
      if (!state_level_goes_on(game.mode)) break;
      ++turns;
      if (advance_grindles()) break;
    }
    level_end();
    levels_go_on = state_level_goes_on(game.mode);
  }
  random_set_draw_watch(nullptr);
  replay.result = ReplayResult{ReplayEnd::Over, game.level, game.score, turns};
  return replay;
}

inline std::vector<uint8_t> bot_game_bytes(const BotGameAsked& asked) {
  return replay_encode(bot_game(asked));
}
