// What the player can ask of the program when starting it from a terminal.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "game/options.h"
#include "system/host.h"

enum class CommandAction { Play, ShowHelp, ShowVersion, CheckReplay, ShowBoard, Refuse };

struct CommandLine {
  CommandAction action = CommandAction::Play;
  HostWindowOptions window;
  GameOptions game;          // a seed, the board of the day, a recording to play back
  std::string check_replay;  // the file for CheckReplay
  std::string board_day;     // the day for ShowBoard (YYYY-MM-DD, today, free)
  std::string problem;       // one line saying why, when refused
};

constexpr int command_line_min_scale = 1;
constexpr int command_line_max_scale = 10;
constexpr int exit_status_usage = 2;  // a command line the program does not understand

// The arguments after the program's name, read left to right: --help and --version answer at
// once, the first argument not understood refuses the whole line, a repeated option keeps the
// last value. Options that cannot go together (two ways to seed, a seed with a playback)
// refuse the line too.
CommandLine parse_command_line(const std::vector<std::string_view>& arguments);
CommandLine parse_command_line(int argc, const char* const* argv);

// Prints the help, the version or the one-line refusal (on err); returns the exit status.
// Play, CheckReplay and ShowBoard print nothing here.
int answer_command_line(const CommandLine& command, std::FILE* out, std::FILE* err);
