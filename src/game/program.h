// The whole program: a run of games, or a recording shown in the window.
#pragma once
#include "game/options.h"

// The whole program; returns the exit status. Without options (tests) no game is recorded.
int program_main(const GameOptions& options = GameOptions{});
