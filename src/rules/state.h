// The game's state: its mode, level, score and the player's square, in the one GameState.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "rules/board.h"
#include "rules/random.h"

// Quit and GameOver end the level; every other mode lets it go on.
enum class Mode {
  Quit = 0,
  Normal = 1,
  LastStand = 2,
  SonicBlast = 3,  // only while the blast's kills are scored
  GameOver = 4,
  OneToOne = 5,
  Repeat = 6,  // a Shift-held command repeating
};

constexpr bool state_level_goes_on(Mode mode) {
  return mode != Mode::Quit && mode != Mode::GameOver;
}

struct GameState {
  Mode mode = Mode::Quit;
  int level = 0;
  int grindles_left = 0;
  int sonic_count = 0;
  bool quiet = false;
  bool first_teleport = false;         // no Teleport yet on this level
  std::optional<std::string> hof_dir;  // CDTMP, or none
  int hof_section = 0;
  bool icons_loaded = false;
  int score = 0;
  bool score_out_of_range = false;  // points beyond the 32-bit range were kept from the score
  uint32_t seed = 1;                // the generator's register
  int player_x = 0, player_y = 0;
  int prev_x = 0, prev_y = 0;  // where the player is drawn
  int last_key = 0;            // the BIOS code a Shift-held command repeats
};

// Points onto the score; the score stops at the 32-bit range's end and notes it was reached.
void state_add_points(int64_t points);

extern GameState game;
