#include "rules/turns.h"

#include "rules/actions.h"
#include "rules/advance.h"
#include "rules/state.h"

bool play_player_turn(CommandSource& source) {
  if (source.level_ends_before_turn()) return true;
  // Last Stand and One-to-one play the turn themselves.
  if (aid_takes_turn()) return false;
  source.turn_starts();
  for (;;) {
    const std::optional<GivenCommand> given = source.next_command();
    if (!given) return true;
    const bool turn_used = carry_out_given(*given);
    source.carried_out(*given, turn_used);
    if (turn_used) break;
  }
  source.player_turn_done();
  return !level_goes_on(game.mode);
}

void play_turns(CommandSource& source) {
  for (;;) {
    if (play_player_turn(source)) return;
    const bool over = advance_grindles();
    source.grindles_moved(over);
    if (over) return;
  }
}
