#include "command_line.h"

#include <charconv>

#ifndef SKRANDEL_VERSION
#define SKRANDEL_VERSION "unknown"
#endif

namespace {

constexpr std::string_view scale_option = "--scale";

static_assert(command_line_min_scale == 1 && command_line_max_scale == 10, "the help names them");
const char help_text[] =
    "Usage: skrandel [OPTION]...\n"
    "A turn-based chase game among the Grindles.\n"
    "\n"
    "  --fullscreen  start in full screen (Alt+Enter or F11 switches back)\n"
    "  --scale N     open the window at N times 640 x 480, N from 1 to 10\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "The hall of fame is skran.hof in the folder named by CDTMP when that is set;\n"
    "else, for the installed game, in $XDG_DATA_HOME/skrandel (~/.local/share/skrandel);\n"
    "run from a build, in the current folder.\n"
    "The keys and the rules: man 6 skrandel.\n";

// An argument as the refusal quotes it: control characters would break its one line.
std::string shown(std::string_view argument) {
  std::string text(argument);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return "'" + text + "'";
}

CommandLine refused(std::string problem) {
  CommandLine command;
  command.action = CommandAction::Refuse;
  command.problem = std::move(problem);
  return command;
}

// A whole number in the allowed range, digits only (no sign, no spaces).
bool read_scale(std::string_view text, int* scale) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || text.front() == '-' || error != std::errc{} || stop != end) return false;
  if (value < command_line_min_scale || value > command_line_max_scale) return false;
  *scale = value;
  return true;
}

std::string scale_problem(std::string_view given) {
  return "--scale wants a whole number from " + std::to_string(command_line_min_scale) + " to " +
         std::to_string(command_line_max_scale) + ", not " + shown(given);
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string_view>& arguments) {
  CommandLine command;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      command.action = CommandAction::ShowHelp;
      return command;
    }
    if (argument == "--version") {
      command.action = CommandAction::ShowVersion;
      return command;
    }
    if (argument == "--fullscreen") {
      command.window.full_screen = true;
    } else if (argument == scale_option || argument.starts_with("--scale=")) {
      std::string_view value;
      if (argument != scale_option) {
        value = argument.substr(scale_option.size() + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return refused("--scale wants a number");
      }
      if (!read_scale(value, &command.window.scale)) return refused(scale_problem(value));
    } else if (argument.starts_with("-")) {
      return refused("unknown option " + shown(argument));
    } else {
      return refused("unexpected argument " + shown(argument));
    }
  }
  return command;
}

CommandLine parse_command_line(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return parse_command_line(arguments);
}

int answer_command_line(const CommandLine& command, std::FILE* out, std::FILE* err) {
  switch (command.action) {
    case CommandAction::ShowHelp:
      std::fputs(help_text, out);
      return 0;
    case CommandAction::ShowVersion:
      std::fputs("skrandel " SKRANDEL_VERSION "\n", out);
      return 0;
    case CommandAction::Refuse:
      std::fprintf(err, "skrandel: %s (skrandel --help lists the options)\n",
                   command.problem.c_str());
      return exit_status_usage;
    case CommandAction::Play:
      break;
  }
  return 0;
}
