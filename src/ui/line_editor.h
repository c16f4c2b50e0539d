// A one-line text editor on the screen: both cursors, the editing keys, a click to finish.
#pragma once

#include <functional>

// Edits text (at most max_len characters, max_len + 1 bytes) in place, its characters
// char_width apart with the first at x + char_width, on the text line centred at y.
// Enter, Line Feed, a click or a quit request end the entry, keeping what was typed.
// edited hears the text and the cursor's index as the entry opens and after each key taken
// (for a host that shows what is typed in text of its own); it must draw nothing.
using LineEdited = std::function<void(const char* text, int index)>;
void ui_edit_line(int x, int y, char* text, int char_width, int max_len,
                  const LineEdited& edited = {});
