// The game's five tunes, cued by what happened; none sounds while Quiet is on.
#pragma once

enum class Tune { Crash = 0, Caught = 1, Fame1 = 2, Fame2 = 3, Fame3 = 4 };
constexpr int tune_count = 5;

extern const char* const tune_table[tune_count];
void ui_tune_cue(Tune tune);
