// A board-of-the-day game sent to a real server, the board printed by --board and shown on
// the card, and a game played while the server was down sent at the next start.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "game/options.h"
#include "game/program.h"
#include "hosts/headless/host_headless.h"
#include "kit/poll.h"
#include "online/board_api.h"
#include "online/http_transport.h"
#include "rules/advance.h"
#include "rules/commands.h"
#include "rules/report.h"
#include "rules/state.h"
#include "support/rules_state_guard.h"

#ifndef SKRANDEL_SERVER_PROGRAM
#define SKRANDEL_SERVER_PROGRAM ""
#endif

// POSIX leaves this declaration to the program. Both posix_spawn calls pass it on, so the children
// get the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// How long start_server() goes on asking for a healthy answer before it reports a failure.
constexpr int wait_budget_s = 30;

// mkdtemp writes the chosen name over the X's, so the template has to be a writable array. A
// folder per test keeps replays, tokens and database apart.
std::string fresh_dir() {
  char dir[] = "/tmp/skrandel-online-program-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  return dir;
}

// Reads the whole file unchanged, newlines included. A file that can't be opened gives an empty
// string.
std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binding to port 0 lets the system pick a free port, which getsockname reads back. The socket is
// closed again so that the server can take the number later.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// --- the player: safe steps until points are scored, then the game given up -----------------

constexpr uint16_t step_keys[] = {' ', '7', '8', '9', '4', '6', '1', '2', '3'};
// In the same order as step_keys, since safe_key() uses one index for both: index 1 is '7' and
// UpLeft. Stay comes first and so is preferred whenever it survives.
constexpr TurnCommand step_commands[] = {
    TurnCommand::Stay,     TurnCommand::UpLeft, TurnCommand::Up,
    TurnCommand::UpRight,  TurnCommand::Left,   TurnCommand::Right,
    TurnCommand::DownLeft, TurnCommand::Down,   TurnCommand::DownRight};
// Counted only from the first turn that finds points on the score: turns 1 to 7 still move, the
// eighth gives up.
constexpr int turns_before_giving_up = 8;

// Plays the command and the grindles' answer on the live rules state. The guard must be made
// before anything changes, because safe_key() tries up to nine commands in a row from the same
// position.
bool survives(TurnCommand command) {
  const RulesStateGuard saved;
  const int x = game.player_x, y = game.player_y;
  if (!command_carry_out_given({command, false})) return false;
  // A step that left the player in place doesn't count as a step. Stay is exempt, as it isn't
  // meant to move.
  if (command != TurnCommand::Stay && game.player_x == x && game.player_y == y) return false;
  if (!state_level_goes_on(game.mode)) return false;
  advance_grindles();
  return game.mode != Mode::GameOver;
}

// Takes the first command in table order that survives one round; it doesn't look further ahead.
uint16_t safe_key() {
  for (size_t k = 0; k < std::size(step_keys); ++k) {
    if (survives(step_commands[k])) return step_keys[k];
  }
  return 't';
}

struct Player {
  const char* name = "";
  int turns = 0;
  std::function<void()> on_card;  // while the board's card shows
};
// Global because play_turn() and after_the_game() run as script calls without arguments. It is
// filled in the forked child, so one run's turn count never reaches the next.
Player player;

// The Best card's editor takes the name; then the board's card shows until a key.
void after_the_game() {
  // Ends only the forked child. run_game() returns the 93, which tells this case from a failed
  // chdir (90).
  if (game.score == 0) _exit(93);  // caught before any points: no place to type a name in
  headless_key(800, 27);           // the editor starts with the last name: emptied
  for (const char* c = player.name; *c != '\0'; ++c) headless_key(60, static_cast<uint16_t>(*c));
  headless_key(60, 13);
  headless_key(300, 'x');  // the Best card
  // Has to sit between the two 'x' keys: the first leaves the Best card, the second closes the
  // board's card that on_card wants to see.
  headless_call(500, [] {
    if (player.on_card) player.on_card();
  });
  headless_key(300, 'x');  // the board's card
  headless_call(500, [] { kit_request_quit(); });
}

// Plays one turn and queues itself for the next, until the player is caught or gives up; either
// way after_the_game() takes over and nothing more is queued here.
void play_turn() {
  if (!state_level_goes_on(game.mode)) {
    headless_key(600, 'x');  // the caught player's wait
    after_the_game();
    return;
  }
  // The score is tested first, so turns without points don't raise the count.
  if (game.score > 0 && ++player.turns >= turns_before_giving_up) {
    headless_key(5, 'n');
    after_the_game();
    return;
  }
  // The key is chosen now, from the position as it stands. The next look comes well after the key
  // is due, so that it finds the turn played.
  headless_key(5, safe_key());
  headless_call(400, play_turn);
}

// --- the program and the server ---------------------------------------------------------------

// The whole game in a child, in dir, on the board of the day of `now`; its exit status.
int run_game(const std::string& dir, const std::string& server, int64_t now,
             const std::function<void()>& script) {
  // fork copies unwritten output too; flushed first, it can't appear a second time from the child.
  std::fflush(stdout);
  // The child works on its own copy of the game, the player and the host. Only its exit status and
  // the files in dir come back to the test.
  const pid_t child = fork();
  if (child == 0) {
    setenv("CDTMP", dir.c_str(), 1);
    if (chdir(dir.c_str()) != 0) _exit(90);
    // The reset goes first, so that the data folder, the clock and the script are set on a fresh
    // host.
    headless_reset();
    headless_set_data_dir(SKRANDEL_SOURCE_DIR "/data");
    headless_set_calendar_seconds(now);
    script();
    GameOptions options;
    options.daily = true;
    options.record = true;
    options.server = server;
    // _exit, not a return: the child must not carry on with the test runner's remaining tests or
    // its clean-up.
    _exit(program_main(options));
  }
  int status = -1;
  waitpid(child, &status, 0);
  // A death by signal becomes 128 plus its number, for example 134 for SIGABRT (6), so a crash is
  // never read as success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Only queues the first turn; the play itself happens once program_main() runs the script. The
// name is kept as a pointer and must outlive the run.
void play_daily_game(const char* name, std::function<void()> on_card = {}) {
  player.name = name;
  player.turns = 0;
  player.on_card = std::move(on_card);
  headless_call(2000, play_turn);
}

// The status stays -1 when the program couldn't be started, and is -1 too when a signal ended it.
struct Program {
  int status = -1;
  std::string out, err;
};

// Runs the real executable and waits for its end before reading what it wrote. Output goes to
// files in dir that each run truncates, so the texts are copied into the result.
Program run_program(const std::string& dir, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // posix_spawn doesn't search PATH, hence the full path. The pointers borrow from the arguments,
  // which outlive the call.
  argv.push_back(const_cast<char*>(SKRANDEL_BINARY_DIR "/skrandel"));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::string out = dir + "/program.out", err = dir + "/program.err";
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  Program program;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
    waitpid(pid, &program.status, 0);
    program.status = WIFEXITED(program.status) ? WEXITSTATUS(program.status) : -1;
  }
  posix_spawn_file_actions_destroy(&files);
  program.out = text_of(out);
  program.err = text_of(err);
  return program;
}

// UTC whatever the machine's time zone: 0 gives 1970-01-01. The ten characters and the terminator
// fit in text.
std::string daily_utc_day(int64_t seconds) {
  const std::time_t t = seconds;
  std::tm day{};
  gmtime_r(&t, &day);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &day);
  return text;
}

// Gives each test its own folder and port but starts no server; a test does that when it wants
// one. The time is read once, so the day asked of the board and the clock given to the game agree
// even if midnight passes during the test.
class OnlineProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fresh_dir();
    now = static_cast<int64_t>(std::time(nullptr));
    day = daily_utc_day(now);
    port = free_port();
    url = "http://127.0.0.1:" + std::to_string(port);
  }
  void TearDown() override {
    stop_server();
    // After a failure the folder stays, with the replays, the server's log and the database to
    // look at.
    if (!dir.empty() && !HasFailure()) fs::remove_all(dir);
  }

  // The server on the chosen port, with its database in the test's folder; true once it
  // answers its health check.
  bool start_server() {
    if (std::string(SKRANDEL_SERVER_PROGRAM).empty()) return false;
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    const std::string db = "sqlite:" + dir + "/board.db";
    const std::string log = dir + "/server.log";
    const char* argv[] = {
        SKRANDEL_SERVER_PROGRAM, "--listen", listen.c_str(), "--db", db.c_str(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Success here means only that the process exists. It may not be listening yet, hence the
    // health loop below.
    const int spawned =
        posix_spawn(&server_pid, argv[0], &files, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return false;
    HttpRequest health;
    health.url = url + "/api/v1/health";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(wait_budget_s);
    while (std::chrono::steady_clock::now() < until) {
      if (online_http_exchange(health).status == 200) return true;
      if (waitpid(server_pid, nullptr, WNOHANG) == server_pid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the server did not come up:\n" << text_of(log);
    return false;
  }
  void stop_server() {
    // Makes the call harmless for tests that never started a server, as TearDown makes it every
    // time.
    if (server_pid <= 0) return;
    kill(server_pid, SIGTERM);
    waitpid(server_pid, nullptr, 0);
    server_pid = -1;
  }

  // A failed read is a test failure but not a fatal one, because ASSERT can't be used in a
  // function that returns a value.
  std::vector<BoardRow> board() {
    std::vector<BoardRow> rows;
    const ServerReply read =
        online_read_board(online_http_exchange(online_board_request(url, day, 50)), rows);
    EXPECT_EQ(read.verdict, ServerVerdict::done) << read.problem;
    return rows;
  }
  // Gives full paths. The ending must close the name, so ".skr" doesn't pick up the ".waiting"
  // marks.
  std::vector<std::string> files_in_replays(const std::string& ending) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir + "/replays")) {
      if (entry.path().string().ends_with(ending)) found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());  // oldest first
    return found;
  }

  std::string dir, day, url;
  int64_t now = 0;
  int port = 0;
  pid_t server_pid = -1;
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper and the test would go on.
#define SKIP_WITHOUT_SERVER()                                               \
  if (std::string(SKRANDEL_SERVER_PROGRAM).empty()) {                       \
    GTEST_SKIP() << "this tree builds no skrandel-server to send games to"; \
  }

TEST_F(OnlineProgram, ADailyGameGoesUnderTheTypedNameAndTheBoardShowsIt) {
  SKIP_WITHOUT_SERVER();
  ASSERT_TRUE(start_server());
  const std::string card = dir + "/card.png";
  // The picture is saved in the child, so the file is what tells the parent that the card's hook
  // ran.
  ASSERT_EQ(run_game(dir, url, now,
                     [&] { play_daily_game("Ann", [card] { headless_save_png(card.c_str()); }); }),
            0);
  EXPECT_TRUE(fs::exists(card));

  // Sent: nothing waits, and the token is the player's alone.
  EXPECT_TRUE(files_in_replays(".waiting").empty());
  const std::string tokens = dir + "/skran.tokens";
  // A line holds the server's address, the name and then the token, parted by tabs.
  EXPECT_TRUE(text_of(tokens).starts_with(url + "\tAnn\t")) << text_of(tokens);
  struct stat info {};
  // lstat doesn't follow a symbolic link, so the mode checked is that of the entry itself.
  ASSERT_EQ(lstat(tokens.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The board ranks what the replay plays back to (the next game, left at once, is not sent).
  const std::vector<std::string> games = files_in_replays(".skr");
  ASSERT_FALSE(games.empty());
  // The oldest replay is the game just played; any later one comes from the game begun after it.
  const Program check = run_program(dir, {"--check-replay", games[0]});
  ASSERT_EQ(check.status, 0) << check.err;
  const std::vector<BoardRow> rows = board();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "Ann");
  char figures[64];
  // Puts the board's figures in the form --check-replay prints, so one comparison covers level,
  // score and turns.
  std::snprintf(figures, sizeof figures, "level %d score %d turns %d\n", rows[0].level,
                rows[0].score, rows[0].turns);
  EXPECT_EQ(check.out, figures);

  const Program printed = run_program(dir, {"--board", day, "--server", url});
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out, online_board_table(rows));
  // The other spelling of the option, and --board with no day, must give the same table.
  const Program today = run_program(dir, {"--server=" + url, "--board"});
  EXPECT_EQ(today.out, printed.out);
}

TEST_F(OnlineProgram, AGamePlayedWhileTheServerIsDownGoesAtTheNextStartOnce) {
  SKIP_WITHOUT_SERVER();
  // Nothing listens on the port yet, so the game can't be delivered and must leave its mark
  // behind.
  ASSERT_EQ(run_game(dir, url, now, [] { play_daily_game("Cid"); }), 0);
  const std::vector<std::string> waiting = files_in_replays(".waiting");
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(text_of(waiting[0]), "Cid\n");
  const Program down = run_program(dir, {"--board", "--server", url});
  EXPECT_EQ(down.status, 2);
  EXPECT_TRUE(down.out.empty());
  // One newline means exactly one line of complaint.
  EXPECT_EQ(std::count(down.err.begin(), down.err.end(), '\n'), 1) << down.err;

  ASSERT_TRUE(start_server());
  // Plays nothing: the program starts, gets time to send what waits, and quits.
  const auto start_and_leave = [] { headless_call(1000, [] { kit_request_quit(); }); };
  ASSERT_EQ(run_game(dir, url, now, start_and_leave), 0);
  EXPECT_TRUE(files_in_replays(".waiting").empty());
  std::vector<BoardRow> rows = board();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "Cid");

  // An answer lost on the way (the mark still there): the same game again counts once.
  std::ofstream(waiting[0]) << "Cid\n";
  // The mark is back under its old name, so the replay is sent a second time. The board and the
  // player's own list must both still hold one game.
  ASSERT_EQ(run_game(dir, url, now, start_and_leave), 0);
  EXPECT_TRUE(files_in_replays(".waiting").empty());
  rows = board();
  ASSERT_EQ(rows.size(), 1u);
  HttpRequest games_of_cid;
  games_of_cid.url = url + "/api/v1/players/Cid";
  const HttpAnswer answer = online_http_exchange(games_of_cid);
  EXPECT_EQ(answer.status, 200);
  // With exceptions turned off, a body that isn't JSON gives a discarded value, which fails the
  // array check below with the body shown.
  const nlohmann::json player_games = nlohmann::json::parse(answer.body, nullptr, false);
  // Takes either an object with a "games" list or the bare list.
  const nlohmann::json& listed = player_games.is_object() ? player_games["games"] : player_games;
  ASSERT_TRUE(listed.is_array()) << answer.body;
  EXPECT_EQ(listed.size(), 1u) << answer.body;
}

// Needs no server, so it runs in every tree. 2027-02-30 has the form of a date but no such day
// exists; "today" isn't a date at all.
TEST_F(OnlineProgram, BoardRefusesABadDayAndAnUnreachableServerWithOneLine) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--board", "2027-02-30", "--server", url},
        std::vector<std::string>{"--board", "today", "--server", url}}) {
    const Program program = run_program(dir, arguments);
    EXPECT_EQ(program.status, 2) << arguments[1];
    EXPECT_TRUE(program.out.empty());
    EXPECT_EQ(std::count(program.err.begin(), program.err.end(), '\n'), 1) << program.err;
  }
}

}  // namespace
