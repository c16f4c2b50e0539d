// The server as a program: its command line, its clean end with a request in flight, the
// site it serves, and three servers on one PostgreSQL with one of them killed mid-run.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "server_fixture.h"

namespace {

using nlohmann::json;

// Gives the exit status, a colon and then everything printed, errors included, so one comparison
// covers both: "0:usage" is a clean end with the help text.
std::string program_output(const std::string& arguments) {
  FILE* pipe = popen((server_binary + " " + arguments + " 2>&1").c_str(), "r");
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  const int status = pclose(pipe);
  return std::to_string(WEXITSTATUS(status)) + ":" + text;
}

// Whether the server has read everything sent to it on the connection from client_port: the
// kernel's receive queue of its side is empty (/proc/net/tcp), so the request is in its hands.
bool server_has_read(int server_port, int client_port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  // The first line of the table holds the column titles.
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    fields >> slot >> local >> remote >> state >> queues;
    // Addresses are written as hex address:port, so the text after the colon is read in base 16:
    // 1F90 is port 8080.
    const int local_port = std::stoi(local.substr(local.find(':') + 1), nullptr, 16);
    const int remote_port = std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16);
    // Both ends are on this machine, so the connection is listed twice. The server's side is the
    // one with the server's port as the local one.
    if (local_port == server_port && remote_port == client_port) {
      // The field is send queue, colon, receive queue, in hex: 00000000:0000000A means ten bytes
      // that the server has not read yet.
      return std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16) == 0;
    }
  }
  // A connection that is not listed counts as unread, so the caller goes on waiting.
  return false;
}

class Program : public ServerTest {};

TEST_P(Program, AnswersHelpAndVersionAndEndsABadStartWithOneLineAndStatusTwo) {
  const std::string help = program_output("--help");
  EXPECT_EQ(help.rfind("0:usage: skrandel-server [--listen ADDR:PORT]", 0), 0u) << help;
  EXPECT_EQ(program_output("--version"), "0:skrandel-server " SKRANDEL_VERSION_TEXT "\n");
  // Each entry has one fault: an unknown option, a missing or unusable value, a port over 65535, a
  // database that cannot be opened, or a folder that is not there.
  const std::vector<std::vector<std::string>> bad_starts = {
      {"--bogus"},
      {"--listen"},
      {"--listen", "nowhere"},
      {"--listen", "127.0.0.1:70000"},
      {"--rate-limit", "-1"},
      {"--rate-limit", "many"},
      {"--db", "ftp://example"},
      {"--db",
       "postgresql://skrandel@127.0.0.1:" + std::to_string(server_harness::free_port()) + "/none"},
      {"--db", "sqlite:" + folder() + "/no/such/folder/board.db"},
      {"--site", folder() + "/no-such-site"},
  };
  for (const std::vector<std::string>& args : bad_starts) {
    server_harness::ServerProcess server;
    // A good database goes first, so the entry added behind it is the only fault. For the entries
    // with their own --db, the later one has to win.
    std::vector<std::string> all = {"--db", db_url()};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_FALSE(server.start(server_binary, all, folder() + "/bad.log")) << args[0];
    EXPECT_EQ(server.exit_status, 2) << args[0];
    const std::string log = server.log();
    // Exactly one newline, so the reason is not followed by a usage text or a second message.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.rfind("skrandel-server: ", 0), 0u) << log;
  }
}

TEST_P(Program, EndsCleanlyOnSigtermAfterAnsweringTheRequestInFlight) {
  auto& server = start_server();
  const std::string token = token_for("Ann");
  const std::vector<uint8_t> game = daily_game(today(), 3);
  const std::string body(game.begin(), game.end());
  // The second half is held back, so the request is still unfinished when the signal arrives.
  const size_t half = body.size() / 2;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port()));
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string head =
      "POST /api/v1/games HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
      "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  const std::string first = head + body.substr(0, half);
  // MSG_NOSIGNAL turns a closed connection into a failed send; otherwise SIGPIPE would end the
  // whole test program.
  ASSERT_EQ(send(fd, first.data(), first.size(), MSG_NOSIGNAL), static_cast<ssize_t>(first.size()));
  sockaddr_in mine{};
  socklen_t length = sizeof mine;
  // The kernel picked the client's port at connect, and server_has_read needs it to find this
  // connection.
  getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &length);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The signal must wait until the server holds the first half; sent sooner, it could arrive
  // before the request had begun for the server. After 30 seconds the test goes on and lets the
  // later checks fail.
  while (!server_has_read(port(), ntohs(mine.sin_port)) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(server.pid, SIGTERM);
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The rest is sent only once the log says that the server is stopping, so the body is completed
  // after the signal was acted on.
  while (server.log().find("stopping after the requests in flight") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::string rest = body.substr(half);
  ASSERT_EQ(send(fd, rest.data(), rest.size(), MSG_NOSIGNAL), static_cast<ssize_t>(rest.size()));
  std::string answer;
  char buffer[4096];
  // Ends when the connection closes or fails, or at the first closing brace, which ends the JSON
  // answer.
  for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
    answer.append(buffer, static_cast<size_t>(got));
    if (answer.find("}") != std::string::npos) break;
  }
  close(fd);
  EXPECT_EQ(answer.rfind("HTTP/1.1 201", 0), 0u) << answer;
  EXPECT_EQ(server.stop(SIGTERM), 0);
  EXPECT_NE(server.log().find("skrandel-server: stopped"), std::string::npos);
  // What it answered, it kept.
  servers().clear();
  // A new process on the same database, so the row can only come from what the stopped one had
  // stored.
  start_server();
  EXPECT_EQ(get("/api/v1/boards/today").body["rows"].size(), 1u);
}

TEST_P(Program, ServesTheSiteBesideTheApi) {
  const std::string site = folder() + "/site";
  std::filesystem::create_directories(site);
  // The temporary stream is closed at the end of this statement, so the page is complete before
  // the server starts.
  std::ofstream(site + "/index.html") << "<title>Skrandel</title>";
  start_server({"--site", site});
  const Answer page = get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.bytes, "<title>Skrandel</title>");
  EXPECT_EQ(get("/api/v1/health").body["status"], "ok");
  EXPECT_EQ(get("/missing.js").status, 404);
}

INSTANTIATE_TEST_SUITE_P(Stores, Program, testing::Values(Backend::sqlite, Backend::postgres),
                         backend_name);

// A suite of its own because it is run on PostgreSQL alone, the store that the three processes
// share.
class ThreeServers : public ServerTest {};

struct Outcome {
  std::string name;
  bool forged = false;
  std::vector<uint8_t> bytes;
  int64_t id = 0;  // from a 201 or a 200
};

// Many clients send valid and forged games to three servers on one database; one server is
// killed mid-run, and a client whose server is gone sends the same bytes to another.
TEST_P(ThreeServers, OneKilledMidRunLosesNoAnsweredGameAndTheBoardIsTheSameFromEveryServer) {
  for (int i = 0; i < 3; ++i) start_server({"--rate-limit", "0"});
  constexpr int players = 40;
  constexpr int games = 600;
  std::vector<std::string> tokens;
  std::vector<std::string> names;
  for (int i = 0; i < players; ++i) {
    names.push_back("p" + std::to_string(i));
    tokens.push_back(token_for(names.back()));
  }
  const int64_t day = today();
  // Sized once and never grown, because the clients hold references to its elements.
  std::vector<Outcome> outcomes(games);
  for (int i = 0; i < games; ++i) {
    Outcome& outcome = outcomes[static_cast<size_t>(i)];
    outcome.name = names[static_cast<size_t>(i % players)];
    outcome.bytes = daily_game(day, static_cast<uint32_t>(5000 + i), 20 + i % 80);
    // 86 of the 600 are forged. 7 and 40 share no factor, so they are spread over the players: of
    // a player's 15 games at most 3 are forged, and everyone has good ones to rank.
    if (i % 7 == 3) {
      Replay forged = decoded(outcome.bytes);
      forged.result.score += 1000;
      outcome.bytes = replay_encode(forged);
      outcome.forged = true;
    }
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> killed{false};
  std::mutex faults_guard;
  std::vector<std::string> faults;
  auto fault = [&](const std::string& line) {
    const std::lock_guard<std::mutex> lock(faults_guard);
    faults.push_back(line);
  };
  std::vector<std::thread> clients;
  for (int c = 0; c < 16; ++c) {
    // c is copied because the loop goes on changing it; the rest is shared by reference.
    clients.emplace_back([&, c] {
      for (size_t i; (i = next++) < outcomes.size();) {
        // Index 200 is handed out once, so one client does the killing while others may have
        // requests open. SIGKILL leaves the server no time to finish them.
        if (i == outcomes.size() / 3 && !killed.exchange(true)) kill(servers()[1]->pid, SIGKILL);
        Outcome& outcome = outcomes[i];
        for (int attempt = 0; attempt < 3; ++attempt) {
          // Client 4 tries servers 1, 2 and 0 in that order. Only one is killed, so three attempts
          // reach a living one.
          const int to = servers()[static_cast<size_t>((c + attempt) % 3)]->port;
          const Answer answer = submit(tokens[i % players], outcome.bytes, to);
          if (answer.status == 0) continue;  // that server is gone: the same bytes elsewhere
          const int wanted = outcome.forged ? 422 : 201;
          // A 200 is right only after a failed attempt: the killed server may have stored the game
          // without answering, and the same bytes are then a retry. On the first attempt it is a
          // fault.
          if (answer.status == 201 || (answer.status == 200 && attempt > 0)) {
            outcome.id = answer.body["id"];
          } else if (answer.status != wanted) {
            fault("game " + std::to_string(i) + ": " + std::to_string(answer.status));
          }
          break;
        }
      }
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_TRUE(faults.empty()) << faults.front();
  servers()[1]->stop(SIGKILL);

  // Every answered game is stored once, with its own figures; no forged game is.
  std::map<int64_t, const Outcome*> answered;
  for (const Outcome& outcome : outcomes) {
    if (outcome.id != 0) {
      // emplace reports false if the id is already there, which would mean that two games were
      // answered with the same one.
      EXPECT_TRUE(answered.emplace(outcome.id, &outcome).second);
    }
  }
  // There are 514 good games, so well over 300 answers are due; too few would leave the checks
  // below with little to test.
  EXPECT_GT(answered.size(), static_cast<size_t>(games / 2));
  std::set<int64_t> stored;
  for (const std::string& name : names) {
    const Answer mine = get("/api/v1/players/" + name + "?limit=1000");
    for (const json& game : mine.body["games"]) {
      const int64_t id = game["id"];
      // One set for all players, so an id listed twice is caught even under two names.
      EXPECT_TRUE(stored.insert(id).second) << "game " << id << " twice";
      const auto found = answered.find(id);
      // A game that reached the killed server's commit but not its answer is stored unanswered.
      if (found == answered.end()) continue;
      EXPECT_EQ(game["name"], found->second->name);
      EXPECT_EQ(game["score"], decoded(found->second->bytes).result.score);
    }
  }
  for (const auto& [id, outcome] : answered) {
    EXPECT_TRUE(stored.count(id) == 1) << "answered game " << id << " lost";
    // A forged game answered with 201 gets its id without a fault being noted, so it is caught
    // here.
    EXPECT_FALSE(outcome->forged);
  }
  const std::string path = "/api/v1/boards/" + calendar_date_text(day) + "?limit=100";
  const Answer from_first = get(path, servers()[0]->port);
  const Answer from_third = get(path, servers()[2]->port);
  // Compared as raw bytes, so the order of the rows must agree too. The server between these two
  // is the killed one.
  EXPECT_EQ(from_first.bytes, from_third.bytes);
  // Each of the 40 players has at least 12 good games, so nobody may be missing, and the limit of
  // 100 cuts none off.
  ASSERT_EQ(from_first.body["rows"].size(), static_cast<size_t>(players));
  for (const json& row : from_first.body["rows"]) {
    EXPECT_TRUE(stored.count(row["id"].get<int64_t>()) == 1);
  }
}

INSTANTIATE_TEST_SUITE_P(OnePostgreSQL, ThreeServers, testing::Values(Backend::postgres),
                         backend_name);

}  // namespace
