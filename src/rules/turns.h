// The turn loop of a level: the player's command, then the Grindles' move, until the level is
// over. The commands come from a source: the player's keys and clicks, or a recording.
#pragma once
#include <optional>

#include "rules/commands.h"

class CommandSource {
 public:
  virtual ~CommandSource() = default;
  // Before the player's turn: true when the level ends here, with no command read (the source
  // sets the mode: a window closed, a recording that ends here).
  virtual bool level_ends_before_turn() = 0;
  // The player is to give a command (no aid plays the turn).
  virtual void turn_starts() {}
  // The next command given; none when the level ends here (the source sets the mode).
  virtual std::optional<GivenCommand> next_command() = 0;
  // The rules carried out the command given; turn_used tells whether the Grindles move next.
  virtual void carried_out(const GivenCommand& /*given*/, bool /*turn_used*/) {}
  // The player's command used the turn: the piece may stand on another square now.
  virtual void player_turn_done() {}
  // The Grindles moved; over tells whether that ended the level.
  virtual void grindles_moved(bool /*over*/) {}
};

// One turn of the player's; true when it ends the level (the game is left or given up).
bool turns_play_player_turn(CommandSource& source);
// The turns of a level already set up, until it is over.
void turns_play(CommandSource& source);
