// --check-replay: a recording read and played without a window, as fast as the rules go.
#pragma once
#include <cstdio>
#include <string>

constexpr int check_replay_refused = 2;

// Prints "level L score S turns T" on out and returns 0, or one line on err saying what is
// wrong with the file and returns check_replay_refused.
int check_replay_file(const std::string& path, std::FILE* out, std::FILE* err);
