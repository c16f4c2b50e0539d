// One line on stderr for a failure the player would otherwise only hear (bells) or not
// notice at all (no display, no sound card). stdout stays the game's own.
#pragma once
#include <string_view>

// Writes "skrandel: <message>" and a newline to stderr in one write, so lines from two
// copies or two threads never interleave.
void report_problem(std::string_view message);
