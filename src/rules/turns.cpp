/*
 * Alternates the player's turn with the Grindles' move until one of them ends the level, telling
 * the command source about each step.
 */
#include "rules/turns.h"

#include "rules/actions.h"
#include "rules/advance.h"
#include "rules/state.h"

bool turns_play_player_turn(CommandSource& source) {
  if (source.level_ends_before_turn()) return true;
  // Last Stand and One-to-one play the turn themselves.
  if (action_aid_takes_turn()) return false;
  source.turn_starts();
  for (;;) {
    const std::optional<GivenCommand> given = source.next_command();
    if (!given) return true;
    // A command that uses no turn is still reported, and the loop reads the next one before the
    // Grindles may move.
    const bool turn_used = command_carry_out_given(*given);
    source.carried_out(*given, turn_used);
    if (turn_used) break;
  }
  source.player_turn_done();
  return !state_level_goes_on(game.mode);
}

void turns_play(CommandSource& source) {
  for (;;) {
    if (turns_play_player_turn(source)) return;
    const bool over = advance_grindles();
    source.grindles_moved(over);
    if (over) return;
  }
}
