// The player's commands: keys, the mouse on the board and on the panel.
#pragma once
#include "rules/turns.h"

// The player's keys and clicks, as the rules' turn loop reads them.
CommandSource& play_input_source();
// One turn of the player's read and carried out; true when it ends the level (the game is left
// or given up).
bool play_input_read_command();
// The player has moved: the old square is emptied and the piece drawn where it stands now.
void play_input_draw_player_move();
