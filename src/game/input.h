// Reading the player's command: keys, the mouse on the board and on the panel.
#pragma once

// One command carried out; true when it ends the level (the game is left or given up).
bool read_command();
// While a recording is shown its commands come from reader instead of the player (nullptr:
// the player again).
using RecordedCommandReader = bool (*)();
void read_commands_from(RecordedCommandReader reader);
bool commands_recorded();
bool board_click();
// The player has moved: the old square is emptied and the piece drawn where it stands now.
void draw_player_move();
