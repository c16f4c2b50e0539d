// The several-machines recipe on one machine: two servers on one PostgreSQL behind haproxy,
// configured as docs/SERVER.md says, every request through the proxy.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <fstream>

#include "server_fixture.h"

namespace {

// Starts two servers on the fixture's database, runs haproxy as a child process in front of them,
// and plays a short session through its port: register, submit six games, read the board and the
// player's games. The board is then read from each server directly and must match byte for byte.
// The servers start first because their ports go into the proxy's config.
constexpr const char* haproxy_binary = "/usr/sbin/haproxy";

class Proxy : public ServerTest {};

TEST_P(Proxy, TwoServersBehindHaproxyServeOneBoard) {
  if (access(haproxy_binary, X_OK) != 0) GTEST_SKIP() << "no " << haproxy_binary;
  const int first = start_server({"--rate-limit", "0"}).port;
  const int second = start_server({"--rate-limit", "0"}).port;
  const int proxy_port = server_harness::free_port();
  const std::string config = folder() + "/haproxy.cfg";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before haproxy reads it. A content-length of 1048576 passes the deny rule; 1048577 gets 413.
  std::ofstream(config) << "defaults\n  mode http\n  timeout connect 5s\n  timeout client 30s\n"
                           "  timeout server 30s\n  timeout http-request 10s\n"
                           "frontend skrandel\n  bind 127.0.0.1:"
                        << proxy_port
                        << "\n  http-request deny deny_status 413 if "
                           "{ req.hdr_val(content-length) gt 1048576 }\n"
                           "  default_backend servers\nbackend servers\n  balance roundrobin\n"
                           "  server a 127.0.0.1:"
                        << first << "\n  server b 127.0.0.1:" << second << "\n";
  const pid_t proxy = fork();
  if (proxy == 0) {
    // A failed ASSERT below returns before the kill at the end of the test; this signal setting
    // survives execl and still ends haproxy when its parent goes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    // With -db haproxy stays in the foreground, so the forked pid is the one to watch and to kill.
    execl(haproxy_binary, haproxy_binary, "-db", "-f", config.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit skips the exit handlers and stream buffers copied from
    // the test process.
    _exit(127);
  }
  ASSERT_GT(proxy, 0);
  // Ready once the proxy answers the health through a server.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // A refused connection gives status 0, so the loop goes on until haproxy listens and a server
  // replies.
  while (get("/api/v1/health", proxy_port).status != 200 &&
         std::chrono::steady_clock::now() < deadline) {
    ASSERT_LT(server_harness::child_status(proxy, false), 0) << "haproxy ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const Answer registered =
      request("POST", "/api/v1/players", R"({"name": "Ann"})", "", proxy_port);
  ASSERT_EQ(registered.status, 201) << registered.bytes;
  const std::string token = registered.body["token"];
  const int64_t day = today();
  for (uint32_t choices = 1; choices <= 6; ++choices) {
    const Answer sent = submit(token, daily_game(day, choices), proxy_port);
    EXPECT_EQ(sent.status, 201) << sent.bytes;
  }
  // The same bytes a second time give 200 instead of 201, and the player still has six games
  // below.
  EXPECT_EQ(submit(token, daily_game(day, 1), proxy_port).status, 200);
  const Answer board = get("/api/v1/boards/today", proxy_port);
  ASSERT_EQ(board.body["rows"].size(), 1u);
  EXPECT_EQ(get("/api/v1/boards/today", proxy_port).bytes, board.bytes);
  EXPECT_EQ(get("/api/v1/boards/today", first).bytes, board.bytes);
  EXPECT_EQ(get("/api/v1/boards/today", second).bytes, board.bytes);
  EXPECT_EQ(get("/api/v1/players/ann?limit=100", proxy_port).body["games"].size(), 6u);
  // Each server answered some of it.
  EXPECT_NE(servers()[0]->log().find("POST /api/v1/games 201"), std::string::npos);
  EXPECT_NE(servers()[1]->log().find("POST /api/v1/games 201"), std::string::npos);
  kill(proxy, SIGTERM);
  server_harness::child_status(proxy, true);
}

INSTANTIATE_TEST_SUITE_P(OnePostgreSQL, Proxy, testing::Values(Backend::postgres), backend_name);

}  // namespace
