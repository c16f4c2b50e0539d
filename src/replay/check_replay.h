// --check-replay: a recording read and played without a window, as fast as the rules go.
#pragma once
#include <cstdio>
#include <optional>
#include <string>

#include "replay/replay_format.h"
#include "replay/replay_player.h"

constexpr int check_replay_refused = 2;

// A replay's bytes decoded into replay and played through with the rules alone: ok when the
// game can have written them and they play back to what they record, else one line saying why.
PlaybackOutcome replay_check_bytes(const uint8_t* bytes, size_t count, Replay& replay);

// The file read, decoded and played through with the rules alone; what it records is what it
// plays back to. Otherwise nothing, and one line on err saying what is wrong with the file.
std::optional<Replay> replay_load_checked(const std::string& path, std::FILE* err);

// Prints "level L score S turns T" on out and returns 0, or one line on err saying what is
// wrong with the file and returns check_replay_refused.
int replay_check_file(const std::string& path, std::FILE* out, std::FILE* err);
