// The player's actions; each returns true when the turn is used up.
#pragma once

bool step_up_left();
bool step_up();
bool step_up_right();
bool step_left();
bool stay();
bool step_right();
bool step_down_left();
bool step_down();
bool step_down_right();
// A repeated command never ends next to a Grindle: the player goes back to the square the piece
// is drawn on and the repeat stops. True when it did (the turn is then not used).
bool stop_repeat_beside_grindle();
// Last Stand and One-to-one play the player's turns themselves: true while one does, and no
// command is read. One-to-one ends, its button let go, once a Grindle is next to the player.
bool aid_takes_turn();

// (tx, ty) is the heap next to the player, (bx, by) the square beyond it.
void push_heap(int tx, int ty, int bx, int by);
void sonic_blast();
bool cmd_last_stand();
bool cmd_one_to_one();
bool cmd_sonic();
bool cmd_teleport();
