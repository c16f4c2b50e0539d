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
constexpr Action actions[turn_command_count] = {
    leave,        give_up,      cmd_last_stand, cmd_one_to_one, cmd_sonic,
    cmd_teleport, step_up_left, step_up,        step_up_right,  step_left,
    stay,         step_right,   step_down_left, step_down,      step_down_right};

TurnCommand command_after(TurnCommand first, int steps) {
  return static_cast<TurnCommand>(static_cast<int>(first) + steps);
}

}  // namespace

bool carry_out_command(TurnCommand command) { return actions[static_cast<int>(command)](); }

bool carry_out_given(const GivenCommand& given) {
  game.mode = given.repeat ? Mode::Repeat : Mode::Normal;
  const bool turn_used = carry_out_command(given.command);
  return !stop_repeat_beside_grindle() && turn_used;
}

std::optional<Aid> aid_of(TurnCommand command) {
  const int from_first = static_cast<int>(command) - static_cast<int>(TurnCommand::LastStand);
  if (from_first < 0 || from_first > static_cast<int>(Aid::Teleport)) return std::nullopt;
  return static_cast<Aid>(from_first);
}

TurnCommand aid_command(int aid_index) { return command_after(TurnCommand::LastStand, aid_index); }

TurnCommand pad_command(int pad_index) { return command_after(TurnCommand::UpLeft, pad_index); }

TurnCommand walk_command(int dx, int dy) { return command_after(TurnCommand::Stay, dx + 3 * dy); }
