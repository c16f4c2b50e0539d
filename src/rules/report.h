// What the rules tell the rest of the game while they run. The rules draw nothing, wait for
// nothing and sound nothing: the screen plays each report the moment it arrives, so the order
// of the drawing is the order in which the rules change the board.
#pragma once

#include "rules/state.h"

enum class StatusField { Level = 0, Score = 1, Sonic = 2 };

// The aid buttons of the side panel, top to bottom.
enum class Aid { LastStand = 0, OneToOne = 1, Sonic = 2, Teleport = 3 };

class Report {
 public:
  virtual ~Report() = default;
  virtual void square(int x, int y, Picture picture) = 0;
  virtual void status(StatusField field) = 0;
  // The score went up (shown at once) and Grindles were destroyed (a crash click).
  virtual void points_scored() = 0;
  // The aid is over, or was refused: its button comes back up.
  virtual void aid_released(Aid aid) = 0;
  // No Screwdriver left (the button stays down), or one again.
  virtual void sonic_latched(bool empty_handed) = 0;
  // The blast's squares are lit: held a moment before the board comes back.
  virtual void blast_shown() = 0;
  // The old level's squares are about to be emptied.
  virtual void level_clearing() = 0;
  // The new board is set up: shown whole, with the player's blinks.
  virtual void level_ready() = 0;
  // The player is caught and shown so. The game is over from here on, even when the program
  // is left while the capture is shown.
  virtual void player_caught(bool in_last_stand) = 0;
};

// Where the reports go; none set (or nullptr) sends them nowhere.
void rules_report_set(Report* report);
Report& rules_report();
