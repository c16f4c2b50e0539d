// A one-line text editor on the screen: both cursors, the editing keys, a click to finish.
#pragma once

// Edits text (at most max_len characters, max_len + 1 bytes) in place, its characters
// char_width apart with the first at x + char_width, on the text line centred at y.
// Enter, Line Feed, a click or a quit request end the entry, keeping what was typed.
void ui_edit_line(int x, int y, char* text, int char_width, int max_len);
