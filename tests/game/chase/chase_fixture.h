// Shared by the chase tests: boards written as text, the squares drawn, the program started
// on the headless host.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rules/state.h"
#include "support/board_text.h"

// Every board square drawn since the last call, in order (absolute pictures are left out).
void note_draws();
const std::vector<DrawnSquare>& drawn_squares();
// As "10,8 E  10,9 D": E H G P Z for Empty, Heap, Grindle, Player, PlayerHit, and U D L R for a
// Grindle that just stepped up, down, left or right.
std::string drawn_text();

// Points CDTMP at a fresh directory, so that each test has its own hall-of-fame file.
std::string use_fresh_hof_dir();
// Resets the headless host and runs the program's start-up (the screen drawn, the speaker
// open, the hall of fame read), as the game is before its first level.
void start_program();

// The crash clicks a call started: each click after the first waits for the one before it to
// end, so the virtual time that passes counts them. The speaker is silenced first.
int crash_clicks_during(const std::function<void()>& action);

// The pixel at a button's face, clear of its bevel and its label: 5 while drawn down, 7 up.
uint8_t aid_button_face(int index);
uint8_t command_button_face(int index);
