// The player's actions; each returns true when the turn is used up.
#pragma once

bool action_step_up_left();
bool action_step_up();
bool action_step_up_right();
bool action_step_left();
bool action_stay();
bool action_step_right();
bool action_step_down_left();
bool action_step_down();
bool action_step_down_right();
// A repeated command never ends next to a Grindle: the player goes back to the square the piece
// is drawn on and the repeat stops. True when it did (the turn is then not used).
bool action_stop_repeat_beside_grindle();
// Last Stand and One-to-one play the player's turns themselves: true while one does, and no
// command is read. One-to-one ends, its button let go, once a Grindle is next to the player.
bool action_aid_takes_turn();

// (tx, ty) is the heap next to the player, (bx, by) the square beyond it.
void action_push_heap(int tx, int ty, int bx, int by);
void action_sonic_blast();
bool action_last_stand();
bool action_one_to_one();
bool action_sonic();
bool action_teleport();
