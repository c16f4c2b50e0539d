// One line on stderr for a failure the player would otherwise only hear (bells) or not
// notice at all (no display, no sound card). stdout stays the game's own.
#pragma once
#include <string>
#include <string_view>

// Writes "skrandel: <message>" and a newline to stderr in one write, so lines from two
// copies or two threads never interleave. Control characters in the message are shown as
// report_printable() shows them.
void report_problem(std::string_view message);

// A text as the program prints it: a control character (a name may hold any) becomes '?', so
// that it can neither break the one line nor reach the terminal as a command.
std::string report_printable(std::string_view text);
