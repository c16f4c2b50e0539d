// What the player can tell the game to do, and the one table of what each command does, for
// the keys and clicks as for a recording.
#pragma once
#include <optional>

#include "rules/report.h"

// The aids stand in the side panel's order, the walks in the pad's (rows from the top).
enum class TurnCommand {
  Exit,    // Esc, E, the Exit button, a window close: the game is left, not recorded
  GiveUp,  // N, the New button
  LastStand,
  OneToOne,
  Sonic,
  Teleport,
  UpLeft,
  Up,
  UpRight,
  Left,
  Stay,
  Right,
  DownLeft,
  Down,
  DownRight,
};
constexpr int turn_command_count = 15;

// A command as it was given: a Shift-held one repeats (and scores nothing).
struct GivenCommand {
  TurnCommand command = TurnCommand::Stay;
  bool repeat = false;
};

// One command carried out by the rules in the game's mode as it stands. True when it used the
// turn.
bool command_carry_out(TurnCommand command);
// One command carried out in the mode it was given in; a repeat that stops beside a Grindle
// gives the turn back. True when it used the turn (the Grindles move next).
bool command_carry_out_given(const GivenCommand& given);

// The aid whose button a command stands for, if any.
std::optional<Aid> command_aid_of(TurnCommand command);
// The command of an aid's button, and of the pad's nine from the top left.
TurnCommand command_for_aid(int aid_index);
TurnCommand command_for_pad(int pad_index);
// The walk one square (dx, dy each -1, 0 or 1) away.
TurnCommand command_for_walk(int dx, int dy);
