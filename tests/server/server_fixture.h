// A test's own server, over SQLite or over a PostgreSQL cluster of its own, and the requests
// the tests make of it.
#pragma once
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "server/calendar.h"
#include "support/bot_games.h"
#include "support/server_harness.h"

// Gives each test a temporary folder, a database chosen by the Backend parameter and the server
// processes it asks for, then talks to them over HTTP. SetUp makes the folder and, for PostgreSQL,
// the cluster; start_server must come before a request that names no port, since such requests go
// to the first server. The request helpers all end in request(), which turns the reply into an
// Answer, while raw_exchange writes to a socket itself. The free functions build finished games as
// bytes ready for submit.
enum class Backend { sqlite, postgres };

inline std::string backend_name(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::sqlite ? "SQLite" : "PostgreSQL";
}

// Status 0 means that no HTTP reply came. The body stays null unless the reply is declared as
// JSON, and is a discarded value when it doesn't parse; bytes keeps the reply exactly as received,
// for comparing two replies.
struct Answer {
  int status = 0;
  nlohmann::json body;
  std::string bytes;
  std::string retry_after;
};

inline const std::string server_binary = SKRANDEL_BINARY_DIR "/skrandel-server";
inline const std::string game_binary = SKRANDEL_BINARY_DIR "/skrandel";

inline int64_t now_s() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A finished board-of-the-day game of a day, started at the day's start plus offset_s.
inline std::vector<uint8_t> daily_game(int64_t day, uint32_t choices, int max_turns = 100,
                                       int64_t offset_s = 3600) {
  BotGameAsked asked;
  asked.flags = replay_flag::chosen_seed | replay_flag::daily;
  asked.seed = bot_daily_seed(day);
  // The seed and the start time come from the same day, so they agree; the default offset puts the
  // start one hour into that day.
  asked.started_s = day * seconds_a_day + offset_s;
  asked.max_turns = max_turns;
  asked.choices = choices;
  return bot_game_bytes(asked);
}

// Leaves the flags at their defaults, unlike daily_game, and fixes the start time, so equal
// arguments ask for the same game on whatever day the test runs.
inline std::vector<uint8_t> free_game(uint32_t seed, uint32_t choices, int max_turns = 100) {
  BotGameAsked asked;
  asked.seed = seed;
  asked.started_s = 1767225600;
  asked.max_turns = max_turns;
  asked.choices = choices;
  return bot_game_bytes(asked);
}

// A failed decode is reported but doesn't stop the test; the caller still gets a Replay.
inline Replay decoded(const std::vector<uint8_t>& bytes) {
  Replay replay;
  std::string problem;
  EXPECT_TRUE(replay_decode(bytes.data(), bytes.size(), replay, problem)) << problem;
  return replay;
}

// Reads the clock at each call, so calls on either side of a day change differ; a test that needs
// one day keeps the value.
inline int64_t today() { return calendar_day_of(now_s()); }

class ServerTest : public testing::TestWithParam<Backend> {
 protected:
  // A failed ASSERT or a skip here leaves out the test body, but GoogleTest still calls TearDown,
  // which must therefore cope with a missing folder and a cluster that never started.
  void SetUp() override {
    // A server that ends a connection while a body is still being sent is no test's death.
    signal(SIGPIPE, SIG_IGN);
    folder_ = server_harness::temporary_folder("skrandel-server-test");
    ASSERT_FALSE(folder_.empty());
    if (GetParam() == Backend::postgres) {
      const std::string missing = server_harness::PostgresCluster::missing();
      if (!missing.empty()) GTEST_SKIP() << "no PostgreSQL here: " << missing;
      ASSERT_TRUE(cluster_.start()) << cluster_.problem;
    }
  }

  void TearDown() override {
    // The servers go before the database they use; the folder goes last, as it holds their logs
    // and the SQLite file.
    servers_.clear();
    cluster_.stop();
    if (!folder_.empty()) (void)std::system(("rm -rf " + folder_).c_str());
  }

  std::string db_url() const {
    return GetParam() == Backend::sqlite ? "sqlite:" + folder_ + "/board.db"
                                         : cluster_.url("postgres");
  }

  // A server on the test's database; the first one started is the one requests go to.
  server_harness::ServerProcess& start_server(
      std::vector<std::string> args = {},
      const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    // The database option goes in front: {"--rate-limit", "0"} becomes --db, the URL,
    // --rate-limit, 0.
    args.insert(args.begin(), {"--db", db_url()});
    auto server = std::make_unique<server_harness::ServerProcess>();
    // A counter of its own, not the list's size, keeps log names distinct even if a test removes
    // servers through servers().
    const std::string log = folder_ + "/server" + std::to_string(++servers_started_) + ".log";
    EXPECT_TRUE(server->start(server_binary, args, log, environment)) << server->log();
    servers_.push_back(std::move(server));
    // The list holds pointers, so this reference stays good when later servers make the list grow.
    return *servers_.back();
  }

  int port() const { return servers_.front()->port; }

  // A to_port of 0 means the first server. A method other than "POST" is sent as GET, without the
  // body.
  Answer request(const std::string& method, const std::string& path, const std::string& body = "",
                 const std::string& token = "", int to_port = 0) const {
    httplib::Client client("127.0.0.1", to_port != 0 ? to_port : port());
    client.set_read_timeout(60);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    const httplib::Result result =
        method == "POST" ? client.Post(path.c_str(), headers, body, "application/octet-stream")
                         : client.Get(path.c_str(), headers);
    Answer answer;
    if (!result) return answer;
    answer.status = result->status;
    answer.bytes = result->body;
    answer.retry_after = result->get_header_value("Retry-After");
    if (result->get_header_value("Content-Type") == "application/json") {
      // The false turns off exceptions, so malformed JSON gives a discarded value instead of
      // ending the test.
      answer.body = nlohmann::json::parse(result->body, nullptr, false);
    }
    return answer;
  }

  Answer get(const std::string& path, int to_port = 0) const {
    return request("GET", path, "", "", to_port);
  }

  Answer register_name(const std::string& name) const {
    return request("POST", "/api/v1/players", nlohmann::json{{"name", name}}.dump());
  }

  std::string token_for(const std::string& name) const {
    const Answer answer = register_name(name);
    EXPECT_EQ(answer.status, 201) << answer.bytes << servers_.front()->log();
    // value() throws on anything but an object, so other replies give an empty token.
    return answer.body.is_object() ? answer.body.value("token", "") : "";
  }

  Answer submit(const std::string& token, const std::vector<uint8_t>& bytes,
                int to_port = 0) const {
    // Built from iterators, since a game may contain zero bytes that would cut a C string short.
    return request("POST", "/api/v1/games", std::string(bytes.begin(), bytes.end()), token,
                   to_port);
  }

  // Bytes sent on a connection of its own, and all that comes back until the server ends it.
  std::string raw_exchange(const std::string& bytes) const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port()));
    // After 30 seconds without data recv fails, which ends the loop below; what had arrived by
    // then is still returned.
    timeval patience{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
      char buffer[4096];
      for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        answer.append(buffer, static_cast<size_t>(got));
      }
    }
    close(fd);
    return answer;
  }

  const std::string& folder() const { return folder_; }
  server_harness::PostgresCluster& cluster() { return cluster_; }
  std::vector<std::unique_ptr<server_harness::ServerProcess>>& servers() { return servers_; }

 private:
  std::string folder_;
  server_harness::PostgresCluster cluster_;
  std::vector<std::unique_ptr<server_harness::ServerProcess>> servers_;
  int servers_started_ = 0;
};
