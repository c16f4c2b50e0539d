// A recording shown in the window, turn by turn: Space pauses, the right arrow steps, + and -
// change the speed, Esc ends. A playback never writes the hall of fame.
#pragma once
#include <string>

// --check-replay: the figures on stdout and 0, or one line on stderr and 2.
int playback_check_to_console(const std::string& path);
// The whole run for --replay: the exit status (2 for a file that cannot be played).
int playback_in_window(const std::string& path);
