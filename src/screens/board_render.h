// Squares, the dotted grid and the status numbers, and the report that plays the rules on
// them.
#pragma once

#include "rules/report.h"

constexpr int cell_size = 18;     // from one grid line to the next
constexpr int picture_size = 17;  // the picture inside a cell, one pixel in from the line

// (x, y) is a board square, or with absolute a screen point for the picture's top left.
void screen_draw_cell(int x, int y, Picture picture, bool absolute);
void screen_redraw_board();
void screen_show_status(StatusField field);

// The screen's player for the rules' reports: it draws each report at once, blinks a caught
// player and holds a blast on the screen for a moment, so the game keeps its pace.
Report& screen_report();

// Tests watch the order of drawn squares through this; nothing sets it in the game.
extern void (*draw_cell_observer)(int x, int y, Picture picture, bool absolute);
