/*
 * Runs each command through one table of actions and converts between commands, aid buttons, pad
 * squares and walks by arithmetic on the order of TurnCommand. Reordering that enum therefore
 * means changing the table and these conversions together.
 */
#include "rules/commands.h"

#include "rules/actions.h"
#include "rules/state.h"

namespace {

bool leave() {
  game.mode = Mode::Quit;
  return true;
}

bool give_up() {
  game.mode = Mode::GameOver;
  return true;
}

using Action = bool (*)();

// In the order of TurnCommand.
constexpr Action actions[turn_command_count] = {leave,
                                                give_up,
                                                action_last_stand,
                                                action_one_to_one,
                                                action_sonic,
                                                action_teleport,
                                                action_step_up_left,
                                                action_step_up,
                                                action_step_up_right,
                                                action_step_left,
                                                action_stay,
                                                action_step_right,
                                                action_step_down_left,
                                                action_step_down,
                                                action_step_down_right};

TurnCommand command_after(TurnCommand first, int steps) {
  return static_cast<TurnCommand>(static_cast<int>(first) + steps);
}

}  // namespace

bool command_carry_out(TurnCommand command) { return actions[static_cast<int>(command)](); }

bool command_carry_out_given(const GivenCommand& given) {
  // Set before the action runs, because pushing a heap depends on the mode.
  game.mode = given.repeat ? Mode::Repeat : Mode::Normal;
  const bool turn_used = command_carry_out(given.command);
  // The stop check stands on the left so that it runs even after a refused step; the other way
  // round, a false turn_used would skip it and leave the repeat running.
  return !action_stop_repeat_beside_grindle() && turn_used;
}

std::optional<Aid> command_aid_of(TurnCommand command) {
  const int from_first = static_cast<int>(command) - static_cast<int>(TurnCommand::LastStand);
  // Teleport is 3 past LastStand and still an aid; UpLeft at 4 and GiveUp at -1 are not.
  if (from_first < 0 || from_first > static_cast<int>(Aid::Teleport)) return std::nullopt;
  return static_cast<Aid>(from_first);
}

TurnCommand command_for_aid(int aid_index) {
  return command_after(TurnCommand::LastStand, aid_index);
}

TurnCommand command_for_pad(int pad_index) { return command_after(TurnCommand::UpLeft, pad_index); }

TurnCommand command_for_walk(int dx, int dy) {
  // Stay is the pad's centre and a row is three commands: (1, -1) gives -2, which is UpRight.
  return command_after(TurnCommand::Stay, dx + 3 * dy);
}
