/*
 * Starts and ends levels, and closes a finished game by entering its score.
 */
#pragma once

void start_level();
void end_level();
void end_game();
