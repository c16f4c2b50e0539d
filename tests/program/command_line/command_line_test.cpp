// The command line: what each form of arguments asks for, what the program prints and the
// status it ends with.
#include "command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The arguments as a failing case names them: [--scale][2].
std::string shown_arguments(const std::vector<std::string_view>& arguments) {
  // The brackets make empty and blank arguments visible: "--scale" followed by "" shows as
  // [--scale][].
  std::string shown;
  for (std::string_view a : arguments) shown += "[" + std::string(a) + "]";
  return shown;
}

// For a refused line just the action and the problem are compared, so the window fields of those
// rows have no effect. A scale of 0 means that none was asked for.
struct ParseCase {
  std::vector<std::string_view> arguments;
  CommandAction action;
  bool full_screen;
  int scale;
  std::string problem;  // what the refusal says, "" when not refused
};

// The caller passes the value with its quotes, as the message shows it. That can differ from what
// was typed: a newline inside the value appears as '?'.
std::string out_of_range(const char* quoted) {
  return std::string("--scale wants a whole number from 1 to 10, not ") + quoted;
}

// Arguments are read from left to right, and the first help, version or mistake decides: "--help
// --bogus" shows the help, while "--bogus --help" is refused. A repeated --scale takes the last
// value, so 1 and then 4 gives 4. Whatever follows --scale is taken as its value, even
// "--fullscreen", and signs, blanks or trailing letters make it no number.
const ParseCase parse_cases[] = {
    {{}, CommandAction::Play, false, 0, ""},
    {{"--fullscreen"}, CommandAction::Play, true, 0, ""},
    {{"--scale", "3"}, CommandAction::Play, false, 3, ""},
    {{"--scale=10"}, CommandAction::Play, false, 10, ""},
    {{"--scale=1", "--fullscreen", "--scale", "4"}, CommandAction::Play, true, 4, ""},
    {{"--help", "--bogus"}, CommandAction::ShowHelp, false, 0, ""},
    {{"-h"}, CommandAction::ShowHelp, false, 0, ""},
    {{"--fullscreen", "--version", "--help"}, CommandAction::ShowVersion, true, 0, ""},
    {{"--bogus", "--help"}, CommandAction::Refuse, false, 0, "unknown option '--bogus'"},
    {{"--fullscreens"}, CommandAction::Refuse, false, 0, "unknown option '--fullscreens'"},
    {{"--scales=2"}, CommandAction::Refuse, false, 0, "unknown option '--scales=2'"},
    {{"-"}, CommandAction::Refuse, false, 0, "unknown option '-'"},
    {{"--fullscreen", "skran.hof"},
     CommandAction::Refuse,
     true,
     0,
     "unexpected argument 'skran.hof'"},
    {{"--scale"}, CommandAction::Refuse, false, 0, "--scale wants a number"},
    {{"--scale", "0"}, CommandAction::Refuse, false, 0, out_of_range("'0'")},
    {{"--scale", "11"}, CommandAction::Refuse, false, 0, out_of_range("'11'")},
    {{"--scale", "-2"}, CommandAction::Refuse, false, 0, out_of_range("'-2'")},
    {{"--scale", "+2"}, CommandAction::Refuse, false, 0, out_of_range("'+2'")},
    {{"--scale", " 2"}, CommandAction::Refuse, false, 0, out_of_range("' 2'")},
    {{"--scale", "2x"}, CommandAction::Refuse, false, 0, out_of_range("'2x'")},
    {{"--scale", "1.5"}, CommandAction::Refuse, false, 0, out_of_range("'1.5'")},
    {{"--scale", ""}, CommandAction::Refuse, false, 0, out_of_range("''")},
    {{"--scale="}, CommandAction::Refuse, false, 0, out_of_range("''")},
    {{"--scale", "99999999999"}, CommandAction::Refuse, false, 0, out_of_range("'99999999999'")},
    {{"--scale", "--fullscreen"}, CommandAction::Refuse, false, 0, out_of_range("'--fullscreen'")},
    {{"--scale", "2\n3"}, CommandAction::Refuse, false, 0, out_of_range("'2?3'")},
};

TEST(CommandLine, EachFormAsksForWhatItSays) {
  for (const ParseCase& c : parse_cases) {
    const std::string shown = shown_arguments(c.arguments);
    const CommandLine command = parse_command_line(c.arguments);
    EXPECT_EQ(command.action, c.action) << shown;
    if (c.action == CommandAction::Refuse) {
      EXPECT_EQ(command.problem, c.problem) << shown;
    } else {
      EXPECT_EQ(command.problem, "") << shown;
      EXPECT_EQ(command.window.full_screen, c.full_screen) << shown;
      EXPECT_EQ(command.window.scale, c.scale) << shown;
    }
  }
}

// A seed of 0 stands for none given, which is free to mean that because the accepted seeds start
// at 1. The fields replay and check are kept apart: the first is a replay to play, the second one
// to check.
struct GameCase {
  std::vector<std::string_view> arguments;
  CommandAction action;
  int seed;
  bool daily;
  std::string replay, check;
  std::string problem;
};

std::string seed_range(const char* quoted) {
  return std::string("--seed wants a whole number from 1 to 65535, not ") + quoted;
}

// The rows for 1, 65535, 0 and 65536 hold both ends of the seed's range and the first value beyond
// each. Of two seeds the last counts, so 9 and then 12 gives 12. A bare path is taken as a replay
// when it is the sole argument; with two of them the refusal names the first. Options that would
// both settle the game, such as --daily with --seed, are refused rather than ranked.
const GameCase game_cases[] = {
    {{"--seed", "1"}, CommandAction::Play, 1, false, "", "", ""},
    {{"--seed=65535", "--scale", "2"}, CommandAction::Play, 65535, false, "", "", ""},
    {{"--seed", "9", "--seed", "12"}, CommandAction::Play, 12, false, "", "", ""},
    {{"--daily"}, CommandAction::Play, 0, true, "", "", ""},
    {{"--replay", "a.skr", "--fullscreen"}, CommandAction::Play, 0, false, "a.skr", "", ""},
    {{"--replay=b.skr"}, CommandAction::Play, 0, false, "b.skr", "", ""},
    // A file dropped on the program, or opened with it: the path comes alone.
    {{"C:\\Users\\ann\\Desktop\\my game.skr"},
     CommandAction::Play,
     0,
     false,
     "C:\\Users\\ann\\Desktop\\my game.skr",
     "",
     ""},
    {{"/home/ann/replays/x.skr"}, CommandAction::Play, 0, false, "/home/ann/replays/x.skr", "", ""},
    {{"a.skr", "b.skr"}, CommandAction::Refuse, 0, false, "", "", "unexpected argument 'a.skr'"},
    {{"--check-replay", "c.skr"}, CommandAction::CheckReplay, 0, false, "", "c.skr", ""},
    {{"--seed", "0"}, CommandAction::Refuse, 0, false, "", "", seed_range("'0'")},
    {{"--seed", "65536"}, CommandAction::Refuse, 0, false, "", "", seed_range("'65536'")},
    {{"--seed=-3"}, CommandAction::Refuse, 0, false, "", "", seed_range("'-3'")},
    {{"--seed", "x"}, CommandAction::Refuse, 0, false, "", "", seed_range("'x'")},
    {{"--seed"}, CommandAction::Refuse, 0, false, "", "", "--seed wants a number"},
    {{"--seeds=2"}, CommandAction::Refuse, 0, false, "", "", "unknown option '--seeds=2'"},
    {{"--replay"}, CommandAction::Refuse, 0, false, "", "", "--replay wants a file"},
    {{"--check-replay="}, CommandAction::Refuse, 0, false, "", "", "--check-replay wants a file"},
    {{"--daily", "--seed", "4"},
     CommandAction::Refuse,
     0,
     false,
     "",
     "",
     "--seed and --daily both seed"},
    {{"--seed", "4", "--replay", "a"},
     CommandAction::Refuse,
     0,
     false,
     "",
     "",
     "a replay brings its own seed: --replay goes without --seed or --daily"},
    {{"--check-replay", "a", "--daily"},
     CommandAction::Refuse,
     0,
     false,
     "",
     "",
     "--check-replay goes with no other game option"},
};

TEST(CommandLine, SeedsAndReplaysAskForWhatTheySay) {
  for (const GameCase& c : game_cases) {
    const std::string shown = shown_arguments(c.arguments);
    const CommandLine command = parse_command_line(c.arguments);
    EXPECT_EQ(command.action, c.action) << shown;
    EXPECT_EQ(command.problem, c.problem) << shown;
    // After a refusal the other fields have no promised value, so they are not compared.
    if (c.action == CommandAction::Refuse) continue;
    EXPECT_EQ(command.game.seed, c.seed) << shown;
    EXPECT_EQ(command.game.daily, c.daily) << shown;
    EXPECT_EQ(command.game.replay, c.replay) << shown;
    EXPECT_EQ(command.check_replay, c.check) << shown;
    EXPECT_TRUE(command.game.record) << shown;  // the program's own runs record their games
  }
}

// The day is kept as text: "today" when --board comes without one, and "" when no board was asked
// for.
struct OnlineCase {
  std::vector<std::string_view> arguments;
  CommandAction action;
  std::string server;
  std::string board_day;
  std::string problem;
};

const OnlineCase online_cases[] = {
    {{"--daily", "--server", "https://b.example"},
     CommandAction::Play,
     "https://b.example",
     "",
     ""},
    {{"--server=http://127.0.0.1:8080/"}, CommandAction::Play, "http://127.0.0.1:8080/", "", ""},
    {{"--board", "--server", "http://h"}, CommandAction::ShowBoard, "http://h", "today", ""},
    {{"--server", "http://h", "--board"}, CommandAction::ShowBoard, "http://h", "today", ""},
    {{"--board", "2027-01-04", "--server", "http://h"},
     CommandAction::ShowBoard,
     "http://h",
     "2027-01-04",
     ""},
    {{"--board=free", "--server=http://h"}, CommandAction::ShowBoard, "http://h", "free", ""},
    {{"--board"}, CommandAction::Refuse, "", "", "--board wants --server URL"},
    {{"--board=", "--server", "http://h"},
     CommandAction::Refuse,
     "",
     "",
     "--board wants a day, or none for today"},
    {{"--board", "--daily", "--server", "http://h"},
     CommandAction::Refuse,
     "",
     "",
     "--board goes with --server alone"},
    {{"--server"}, CommandAction::Refuse, "", "", "--server wants an address"},
    {{"--server", "board.example"},
     CommandAction::Refuse,
     "",
     "",
     "--server wants an http:// or https:// address, not 'board.example'"},
    {{"--server", "http://h", "--replay", "a.skr"},
     CommandAction::Refuse,
     "",
     "",
     "--server goes with a game, not with --replay or --check-replay"},
};

TEST(CommandLine, TheBoardsOptionsAskForWhatTheySay) {
  for (const OnlineCase& c : online_cases) {
    const std::string shown = shown_arguments(c.arguments);
    const CommandLine command = parse_command_line(c.arguments);
    EXPECT_EQ(command.action, c.action) << shown;
    EXPECT_EQ(command.problem, c.problem) << shown;
    if (c.action == CommandAction::Refuse) continue;
    EXPECT_EQ(command.game.server, c.server) << shown;
    EXPECT_EQ(command.board_day, c.board_day) << shown;
  }
}

TEST(CommandLine, ReadsArgvAfterTheProgramName) {
  // The first entry stands where the program's name does. Were it read as an option, the action
  // would be ShowVersion and not Play. The count of 4 leaves out the closing null.
  const char* const argv[] = {"--version", "--fullscreen", "--scale", "2", nullptr};
  const CommandLine command = parse_command_line(4, argv);
  EXPECT_EQ(command.action, CommandAction::Play);
  EXPECT_TRUE(command.window.full_screen);
  EXPECT_EQ(command.window.scale, 2);
}

struct ProgramRun {
  // Stays -1 when the program could not be started or was ended by a signal. An exit status lies
  // between 0 and 255, so the two cannot be confused.
  int status = -1;
  std::string out, err;
};

// A file that cannot be opened gives "", so a run that never started shows empty output and is
// told apart by its status.
std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program itself. An unknown video driver makes it end at once, not open a window, should
// it ever start the game.
ProgramRun run_program(const std::vector<std::string>& arguments) {
  // The process id in the name keeps test processes running side by side out of each other's
  // files. Runs within one process follow one another, and each removes the folder at its end.
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("command_line_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string program = SKRANDEL_BINARY_DIR "/skrandel";
  // posix_spawn takes pointers to non-const characters but does not write to them, hence the
  // casts. They point into program and arguments, which have to stay alive and unchanged until the
  // call.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // This is the child's whole environment, not an addition to the test's own: settings such as
  // CDTMP in the shell that runs the tests do not reach the program.
  std::vector<std::string> env_text{"SDL_VIDEODRIVER=none", "SDL_AUDIODRIVER=dummy"};
  std::vector<char*> env;
  // The pointers are taken once env_text is complete; adding to it afterwards could move its
  // strings and leave them dangling.
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // Standard output and standard error go to separate files rather than pipes, so a long text
  // cannot block the child while the test waits for it to end.
  posix_spawn_file_actions_addopen(&files, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&files, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  ProgramRun run;
  // posix_spawn returns 0 on success and otherwise the error number itself, so testing for -1
  // would miss a failure.
  if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), env.data()) == 0) {
    int wait_status = 0;
    // The wait has to come before the files are read, or the output could still be incomplete.
    waitpid(pid, &wait_status, 0);
    if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
  }
  posix_spawn_file_actions_destroy(&files);
  run.out = contents(dir / "out");
  run.err = contents(dir / "err");
  std::filesystem::remove_all(dir);
  return run;
}

TEST(CommandLine, ProgramPrintsItsVersionAndHelpOnStdout) {
  const ProgramRun version = run_program({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "skrandel 1.3\n");
  EXPECT_EQ(version.err, "");

  const ProgramRun help = run_program({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: skrandel [OPTION]...\n")) << help.out;
  // CDTMP and replays are not options, yet the help has to mention them as well.
  for (const char* option : {"--fullscreen", "--scale N", "--seed N", "--daily", "--replay FILE",
                             "--check-replay FILE", "--help", "--version", "CDTMP", "replays"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.err, "");
}

TEST(CommandLine, ProgramRefusesWithOneLineAndStatusTwo) {
  // The last row carries a line break inside an argument: printed as it is, it would put "forged"
  // on a line of its own.
  const std::vector<std::vector<std::string>> refused = {
      {"--nope"}, {"--scale", "0"}, {"--scale"}, {"play"}, {"--fullscreen", "-x\r\nforged"}};
  for (const std::vector<std::string>& arguments : refused) {
    const ProgramRun run = run_program(arguments);
    EXPECT_EQ(run.status, exit_status_usage) << arguments[0];
    EXPECT_EQ(run.out, "") << arguments[0];
    EXPECT_TRUE(run.err.starts_with("skrandel: ")) << run.err;
    // The next check needs this one. For an empty text, find gives npos and size() - 1 wraps round
    // to the same value, so no output at all would pass as one line.
    ASSERT_FALSE(run.err.empty());
    // The first newline is also the last character, so there is exactly one line and it is
    // finished.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
  }
}

// Both ways of reading a replay refuse a file they cannot play with the same line and status.
TEST(CommandLine, AReplayThatCannotBePlayedIsRefusedAlikeByBothOptions) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("replay_refusals_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Writes the file at once and returns its path, so the rows of the table below can create their
  // files while they are being built.
  const auto file_of = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  // The rows reach three different refusals. An absent path and a folder share one, four foreign
  // bytes fail as not being a replay, and the last file begins as a replay does, so it gets as far
  // as the checksum. Its length of 5 is spelled out to match the four letters and the byte after
  // them.
  const struct {
    std::string path, problem;
  } cases[] = {
      {(dir / "absent.skr").string(), "no such file (or not a regular file)"},
      {dir.string(), "no such file (or not a regular file)"},
      {file_of("foreign.skr", "XXXX"), "not a Skrandel replay"},
      {file_of("damaged.skr", std::string("SKRR\x01", 5) + std::string(40, '\0')),
       "damaged or truncated: the checksum does not match"},
  };
  for (const auto& c : cases) {
    for (const char* option : {"--check-replay", "--replay"}) {
      const ProgramRun run = run_program({option, c.path});
      EXPECT_EQ(run.status, 2) << option << " " << c.path;
      EXPECT_EQ(run.out, "") << option;
      // The whole text is compared, so a further line or a warning from either option would fail
      // here as well.
      EXPECT_EQ(run.err, "skrandel: " + c.path + ": " + c.problem + "\n") << option;
    }
  }
  std::filesystem::remove_all(dir);
}

// A newline or an escape sequence in the name must neither break the line nor reach the terminal.
TEST(CommandLine, AReplayRefusalShowsControlCharactersInItsPathEscaped) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("replay_names_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The name holds a newline and the escape sequence that clears a terminal's screen. The hex
  // escape ends at '[', which is not a hex digit, so "[2J" follows as plain characters.
  const std::filesystem::path file = dir / "two\nlines\x1b[2J.skr";
  std::ofstream(file, std::ios::binary) << "XXXX";
  for (const char* option : {"--check-replay", "--replay"}) {
    const ProgramRun run = run_program({option, file.string()});
    EXPECT_EQ(run.status, 2) << option;
    // Each control character becomes one '?' and the rest of the name stays: "two", newline,
    // "lines", escape, "[2J.skr" is shown as "two?lines?[2J.skr".
    EXPECT_EQ(run.err, "skrandel: " + dir.string() + "/two?lines?[2J.skr: not a Skrandel replay\n")
        << option;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
