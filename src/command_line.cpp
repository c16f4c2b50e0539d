/*
 * Turns the program's arguments into a CommandLine and answers the ones that need no game.
 * parse_command_line walks the arguments from left to right, with small helpers picking out and
 * checking the values, and gives up at the first fault with a one-line problem. Which options may
 * stand together is checked after the walk, so those rules do not depend on the order typed.
 * answer_command_line then prints the help, the version or the refusal, and prints nothing for the
 * remaining actions.
 */
#include "command_line.h"

#include <charconv>

#include "system/diagnostics.h"

#ifndef SKRANDEL_VERSION
// Must be a string literal: answer_command_line joins it to its neighbours at compile time.
#define SKRANDEL_VERSION "unknown"
#endif

namespace {

constexpr std::string_view scale_option = "--scale";
constexpr std::string_view seed_option = "--seed";
constexpr std::string_view replay_option = "--replay";
constexpr std::string_view check_option = "--check-replay";
constexpr std::string_view server_option = "--server";
constexpr std::string_view board_option = "--board";
constexpr std::string_view board_today = "today";

// The help text spells the limits out as digits, so a changed constant stops the build here until
// the text is looked at too.
static_assert(command_line_min_scale == 1 && command_line_max_scale == 10, "the help names them");
// A lowest seed of 1 also keeps 0 free, which parse_command_line takes to mean that no seed was
// given.
static_assert(min_chosen_seed == 1 && max_chosen_seed == 65535, "the help names them");
const char help_text[] =
    "Usage: skrandel [OPTION]...\n"
    "  or:  skrandel FILE      show the recorded game FILE, as --replay FILE\n"
    "A turn-based chase game among the Grindles.\n"
    "\n"
    "  --fullscreen         start in full screen (Alt+Enter or F11 switches back)\n"
    "  --scale N            open the window at N times 640 x 480, N from 1 to 10\n"
    "  --seed N             start every game from seed N, 1 to 65535: the same first\n"
    "                       board, and the same game from the same commands\n"
    "  --daily              the board of the day: the seed of today's date (UTC)\n"
    "  --replay FILE        show a recorded game in the window (Space pauses, the right\n"
    "                       arrow steps, + and - change the speed, Esc ends)\n"
    "  --check-replay FILE  play a recorded game without a window and print\n"
    "                       'level L score S turns T' (exit status 2 for a bad file)\n"
    "  --server URL         send each finished board-of-the-day game to the board at\n"
    "                       URL (http:// or https://) under the name typed in the\n"
    "                       hall of fame, and show the board after it; games that\n"
    "                       could not go wait in replays and go at the next start\n"
    "  --board [DATE]       with --server: print the board of DATE (YYYY-MM-DD, today\n"
    "                       or free; today when left out) and exit\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "The hall of fame is skran.hof in the folder named by CDTMP when that is set;\n"
    "else, for the installed game, in $XDG_DATA_HOME/skrandel (~/.local/share/skrandel);\n"
    "run from a build, in the current folder. Every game is recorded in the folder\n"
    "replays beside it (the last 1000 are kept), and the board's tokens in\n"
    "skran.tokens beside it.\n"
    "The keys and the rules: man 6 skrandel.\n";

// An argument as the refusal quotes it: control characters would break its one line.
std::string shown(std::string_view argument) { return "'" + report_printable(argument) + "'"; }

// Starts from a fresh CommandLine, so options read before the fault are dropped and the caller
// gets just the action and the problem.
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
  // from_chars skips no spaces and takes no plus sign. It stops at the first character that is not
  // a digit: "12x" gives 12 with stop at the x, which the comparison with end then refuses. A
  // number too big for an int comes back as an error.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The empty test has to come before front(), which is undefined on an empty view.
  if (text.empty() || text.front() == '-' || error != std::errc{} || stop != end) return false;
  // The result is written only after this test, so a refused text leaves the caller's value as it
  // was.
  if (value < command_line_min_scale || value > command_line_max_scale) return false;
  *scale = value;
  return true;
}

// Same reading as read_scale with the seed's limits: "007" gives 7, while "0" and "65536" parse as
// numbers but fall outside the range.
bool read_seed(std::string_view text, int* seed) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || text.front() == '-' || error != std::errc{} || stop != end) return false;
  if (value < min_chosen_seed || value > max_chosen_seed) return false;
  *seed = value;
  return true;
}

std::string seed_problem(std::string_view given) {
  return "--seed wants a whole number from " + std::to_string(min_chosen_seed) + " to " +
         std::to_string(max_chosen_seed) + ", not " + shown(given);
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; false when it has none.
bool option_value(const std::vector<std::string_view>& arguments, size_t& i, std::string_view name,
                  std::string_view& value) {
  // The caller must have matched this argument with is_option first; the substr below counts on an
  // '=' right after the name.
  const std::string_view argument = arguments[i];
  if (argument != name) {
    // For "--seed=42" the name has 6 characters, so the value starts at 7 and is "42". "--seed="
    // yields an empty value and still returns true, leaving the caller to refuse it.
    value = argument.substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= arguments.size()) return false;
  // Moves the caller's index onto the value, so its loop does not read it again as an option. The
  // next argument is taken whatever it looks like: in "--seed --daily" the value is "--daily",
  // which read_seed refuses.
  value = arguments[++i];
  return true;
}

// The '=' test keeps longer words apart: "--seeds" is not "--seed" and ends up as an unknown
// option.
bool is_option(std::string_view argument, std::string_view name) {
  return argument == name || (argument.size() > name.size() && argument.starts_with(name) &&
                              argument[name.size()] == '=');
}

std::string scale_problem(std::string_view given) {
  return "--scale wants a whole number from " + std::to_string(command_line_min_scale) + " to " +
         std::to_string(command_line_max_scale) + ", not " + shown(given);
}

}  // namespace

// An option given twice keeps its last value. Help and version return at once, so arguments after
// them are not looked at, but a fault before them is still refused.
CommandLine parse_command_line(const std::vector<std::string_view>& arguments) {
  CommandLine command;
  // A file dropped on the program, or opened with it from a file manager, comes alone.
  if (arguments.size() == 1 && !arguments[0].empty() && !arguments[0].starts_with("-")) {
    command.game.replay = std::string(arguments[0]);
    command.game.record = true;
    command.game.keep_settings = true;
    return command;
  }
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
    } else if (is_option(argument, seed_option)) {
      std::string_view value;
      if (!option_value(arguments, i, seed_option, value)) return refused("--seed wants a number");
      if (!read_seed(value, &command.game.seed)) return refused(seed_problem(value));
    } else if (argument == "--daily") {
      command.game.daily = true;
    } else if (is_option(argument, replay_option)) {
      std::string_view value;
      // An empty name is refused because the checks after the loop read an empty string as the
      // option not being given.
      if (!option_value(arguments, i, replay_option, value) || value.empty()) {
        return refused("--replay wants a file");
      }
      command.game.replay = std::string(value);
    } else if (is_option(argument, check_option)) {
      std::string_view value;
      if (!option_value(arguments, i, check_option, value) || value.empty()) {
        return refused("--check-replay wants a file");
      }
      command.check_replay = std::string(value);
    } else if (is_option(argument, server_option)) {
      std::string_view value;
      if (!option_value(arguments, i, server_option, value) || value.empty()) {
        return refused("--server wants an address");
      }
      if (!value.starts_with("http://") && !value.starts_with("https://")) {
        return refused("--server wants an http:// or https:// address, not " + shown(value));
      }
      command.game.server = std::string(value);
    } else if (is_option(argument, board_option)) {
      // The day may be left out: what follows is then the next option.
      std::string_view value = board_today;
      if (argument != board_option) {
        // Applies to "--board=DATE"; the text is passed on without being checked as a date here.
        value = argument.substr(board_option.size() + 1);
      } else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("-")) {
        value = arguments[++i];
      }
      if (value.empty()) return refused("--board wants a day, or none for today");
      command.board_day = std::string(value);
    } else if (argument.starts_with("-")) {
      return refused("unknown option " + shown(argument));
    } else {
      return refused("unexpected argument " + shown(argument));
    }
  }
  const bool seeded = command.game.seed != 0 || command.game.daily;
  const bool playback = !command.game.replay.empty() || !command.check_replay.empty();
  // Comes first because it returns without setting record and keep_settings, which the other
  // accepted runs get.
  if (!command.board_day.empty()) {
    if (command.game.server.empty()) return refused("--board wants --server URL");
    if (seeded || playback) return refused("--board goes with --server alone");
    command.action = CommandAction::ShowBoard;
    return command;
  }
  if (!command.game.server.empty() && playback) {
    return refused("--server goes with a game, not with --replay or --check-replay");
  }
  if (command.game.seed != 0 && command.game.daily) return refused("--seed and --daily both seed");
  if (!command.check_replay.empty()) {
    // A server was already refused above, so the seed options and --replay are what is left to
    // rule out; window options may stay.
    if (seeded || !command.game.replay.empty()) {
      return refused("--check-replay goes with no other game option");
    }
    command.action = CommandAction::CheckReplay;
  } else if (seeded && !command.game.replay.empty()) {
    return refused("a replay brings its own seed: --replay goes without --seed or --daily");
  }
  command.game.record = true;
  command.game.keep_settings = true;
  return command;
}

// Skips argv[0], the program's name. The views point into argv, but values kept in the result are
// copied into strings.
CommandLine parse_command_line(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return parse_command_line(arguments);
}

// Returns 0 both after printing an answer and when there is nothing to print, so the caller must
// look at the action to tell them apart.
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
    // Named one by one without a default, so a compiler can warn when a new action is not handled
    // here.
    case CommandAction::Play:
    case CommandAction::CheckReplay:
    case CommandAction::ShowBoard:
      break;
  }
  return 0;
}
