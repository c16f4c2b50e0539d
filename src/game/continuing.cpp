#include "game/continuing.h"

#include <optional>

#include "game/recording.h"
#include "replay/replay_player.h"
#include "replay/replay_store.h"
#include "rules/commands.h"
#include "rules/report.h"
#include "rules/state.h"
#include "screens/continue_card.h"

namespace {

// The game as its commands left it; the program's own settings stay.
void restore_game(const PlaybackOutcome& played) {
  const GameState& left = played.state;
  game.level = left.level;
  game.score = left.score;
  game.sonic_count = left.sonic_count;
  game.first_teleport = left.first_teleport;
  game.grindles_left = left.grindles_left;
  game.seed = left.seed;
  game.player_x = game.prev_x = left.player_x;
  game.player_y = game.prev_y = left.player_y;
  // A Shift repeat does not outlive the program: its key is not in the file.
  game.mode = Mode::Normal;
  game.last_key = 0;
  board = played.board;
}

void show_restored_game() {
  rules_report().status(StatusField::Level);
  rules_report().status(StatusField::Sonic);
  rules_report().status(StatusField::Score);
  if (game.sonic_count == 0) rules_report().sonic_latched(true);
  rules_report().level_clearing();
  rules_report().level_ready();
}

// As N in play: the game ends at once, recorded so.
void give_up_now() {
  recording_command(TurnCommand::GiveUp, false);
  command_carry_out(TurnCommand::GiveUp);
}

}  // namespace

bool continuing_left_game() {
  if (!recording_is_on()) return false;
  std::optional<TakenReplay> taken = replay_take_unfinished(replay_folder(game.hof_dir));
  if (!taken) return false;
  const PlaybackOutcome played = replay_play_back(taken->replay);
  if (!played.ok) {
    replay_release_taken(*taken);
    return false;
  }
  const LeftGameAnswer answer = screen_ask_about_left_game(
      LeftGame{played.result.level, played.result.score, played.result.turns});
  if (answer == LeftGameAnswer::Undecided) {
    replay_release_taken(*taken);
    return false;
  }
  restore_game(played);
  recording_continue(*taken, played.result.turns);
  show_restored_game();
  if (answer == LeftGameAnswer::GiveUp) give_up_now();
  return true;
}
