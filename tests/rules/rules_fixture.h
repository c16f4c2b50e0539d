// Shared by the rules' cases that need no screen: the squares the rules report, on a game set
// up as before its first level.
#pragma once
#include <string>
#include <vector>

#include "rules/state.h"
#include "support/board_text.h"

// Every square the rules reported since the last call, in order.
void note_draws();
const std::vector<DrawnSquare>& drawn_squares();
// As "10,8 E  10,9 D": E H G P Z for Empty, Heap, Grindle, Player, PlayerHit, and U D L R for a
// Grindle that just stepped up, down, left or right.
std::string drawn_text();

// A fresh game and an empty board, whose reports go to the squares' record.
void start_rules();
