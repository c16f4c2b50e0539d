// Reading the player's command: keys, the mouse on the board and on the panel.
#pragma once
#include <cstdint>

using CommandHandler = int16_t (*)();
extern CommandHandler const command_handlers[19];

int16_t read_command();
int16_t board_click();

int16_t cmd_about();
int16_t cmd_exit();
int16_t cmd_best();
int16_t cmd_new();
int16_t cmd_card();
int16_t cmd_quiet();
