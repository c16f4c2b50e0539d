// Load for skrandel-server over loopback, and the figures around it.
//   server_load make-games N FILE          N distinct finished 100-turn games (a bot's, free board)
//   server_load over FILE GAME             GAME made "over" (its last Exit a give-up), into FILE
//   server_load verify FILE [SECONDS]      games a second checked in this process, one thread
//   server_load load PORTS CLIENTS FILE [SECONDS [RATE]]
//                                          CLIENTS clients (one player each) send the games of
//                                          FILE, each once, to the ports (comma-separated) in
//                                          turn, for at most SECONDS (default 10); prints the
//                                          verified submissions a second and p50/p99; with
//                                          RATE, paced at RATE requests a second in all
//   server_load repeat PORTS CLIENTS GAME [SECONDS]
//                                          the same game again and again (answered 200)
//   server_load fill DB_URL GAMES PLAYERS  GAMES games straight into a store's tables (half on
//                                          today's board, the rest over the year before)
//   server_load board PORT QUERIES         GET today's board (limit 10): p50/p99
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "replay/check_replay.h"
#include "server/calendar.h"
#include "server/store.h"
#include "support/bot_games.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

int usage() {
  std::fputs(
      "usage: server_load make-games|over|verify|load|repeat|fill|board ... (see the source)\n",
      stderr);
  return 2;
}

void write_games(const std::string& path, const std::vector<Bytes>& games) {
  std::ofstream out(path, std::ios::binary);
  for (const Bytes& game : games) {
    const auto size = static_cast<uint32_t>(game.size());
    out.write(reinterpret_cast<const char*>(&size), sizeof size);
    out.write(reinterpret_cast<const char*>(game.data()), static_cast<std::streamsize>(size));
  }
}

std::vector<Bytes> read_games(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<Bytes> games;
  uint32_t size = 0;
  while (in.read(reinterpret_cast<char*>(&size), sizeof size)) {
    Bytes game(size);
    in.read(reinterpret_cast<char*>(game.data()), size);
    games.push_back(std::move(game));
  }
  return games;
}

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double percentile_ms(std::vector<double> latencies_ms, double fraction) {
  if (latencies_ms.empty()) return 0;
  std::sort(latencies_ms.begin(), latencies_ms.end());
  const auto at = static_cast<size_t>(fraction * static_cast<double>(latencies_ms.size() - 1));
  return latencies_ms[at];
}

std::vector<int> ports_of(const std::string& list) {
  std::vector<int> ports;
  std::stringstream in(list);
  for (std::string port; std::getline(in, port, ',');) ports.push_back(std::stoi(port));
  return ports;
}

int make_games(int count, const std::string& path) {
  std::vector<Bytes> games;
  for (int i = 0; i < count; ++i) {
    BotGameAsked asked;
    asked.seed = static_cast<uint32_t>(1 + i % 65535);
    asked.choices = static_cast<uint32_t>(i / 65535 + 1);
    asked.started_s = 1767225600;
    asked.max_turns = 100;
    games.push_back(bot_game_bytes(asked));
  }
  write_games(path, games);
  std::printf("%d games into %s\n", count, path.c_str());
  return 0;
}

int make_over(const std::string& path, const std::string& game_path) {
  Bytes bytes = read_file(game_path);
  Replay replay;
  std::string problem;
  if (!replay_decode(bytes.data(), bytes.size(), replay, problem)) return 1;
  if (!replay.items.empty() && replay.items.back().command == TurnCommand::Exit) {
    replay.items.back().command = TurnCommand::GiveUp;
  }
  replay.result.end = ReplayEnd::Over;
  const PlaybackOutcome played = replay_play_back(replay);
  replay.result = played.result;
  write_games(path, {replay_encode(replay)});
  std::printf("level %d score %d turns %d\n", replay.result.level, replay.result.score,
              replay.result.turns);
  return 0;
}

int verify(const std::string& path, double seconds) {
  const std::vector<Bytes> games = read_games(path);
  if (games.empty()) return 1;
  const Clock::time_point start = Clock::now();
  size_t checked = 0, refused = 0;
  while (seconds_since(start) < seconds) {
    const Bytes& game = games[checked % games.size()];
    Replay replay;
    if (!replay_check_bytes(game.data(), game.size(), replay).ok) ++refused;
    ++checked;
  }
  std::printf("in-process check: %.0f games/s (%zu checked, %zu refused)\n",
              static_cast<double>(checked) / seconds_since(start), checked, refused);
  return refused == 0 ? 0 : 1;
}

std::string register_player(int port, const std::string& name) {
  httplib::Client client("127.0.0.1", port);
  const auto answer =
      client.Post("/api/v1/players", nlohmann::json{{"name", name}}.dump(), "application/json");
  if (!answer || answer->status != 201) return "";
  return nlohmann::json::parse(answer->body)["token"];
}

// Each client its own player and its own kept-alive connection to its port.
// rate_per_s 0: each client sends as soon as its answer came (as fast as the server goes);
// otherwise the clients together send that many a second, each on its own schedule, and a
// latency counts from the moment its request was due (a late answer delays no count).
int load(const std::vector<int>& ports, int clients, const std::vector<Bytes>& games,
         bool same_game, double seconds, double rate_per_s) {
  std::vector<std::string> tokens;
  const std::string run =
      std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
  for (int c = 0; c < clients; ++c) {
    tokens.push_back(
        register_player(ports[0], "load" + std::to_string(c) + "-" + run.substr(run.size() - 8)));
    if (tokens.back().empty()) {
      std::fprintf(stderr, "server_load: cannot register a player\n");
      return 1;
    }
  }
  std::atomic<size_t> next{0};
  std::atomic<size_t> verified{0}, other{0};
  std::mutex merge;
  std::vector<double> latencies_ms;
  // Every client connects (and asks for the health) before the clock starts.
  std::atomic<int> connected{0};
  Clock::time_point start;
  std::atomic<bool> started{false};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", ports[static_cast<size_t>(c) % ports.size()]);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(30);
      client.Get("/api/v1/health");
      ++connected;
      while (!started) std::this_thread::yield();
      // The same game again is a retry from its own player, and a copy from anyone else.
      const httplib::Headers headers = {
          {"Authorization", "Bearer " + tokens[same_game ? 0 : static_cast<size_t>(c)]}};
      std::vector<double> mine;
      const auto interval = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(rate_per_s > 0 ? clients / rate_per_s : 0));
      Clock::time_point due = start + interval * c / clients;
      while (seconds_since(start) < seconds) {
        const size_t i = same_game ? 0 : next++;
        if (i >= games.size()) break;
        const std::string body(games[i].begin(), games[i].end());
        if (rate_per_s > 0) {
          std::this_thread::sleep_until(due);
        } else {
          due = Clock::now();
        }
        const Clock::time_point sent = due;
        due += interval;
        const auto answer = client.Post("/api/v1/games", headers, body, "application/octet-stream");
        mine.push_back(seconds_since(sent) * 1000);
        if (answer && (answer->status == 201 || answer->status == 200)) {
          ++verified;
        } else {
          ++other;
        }
      }
      const std::lock_guard<std::mutex> lock(merge);
      latencies_ms.insert(latencies_ms.end(), mine.begin(), mine.end());
    });
  }
  while (connected < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  start = Clock::now();
  started = true;
  for (std::thread& thread : threads) thread.join();
  const double elapsed = seconds_since(start);
  const std::string paced =
      rate_per_s > 0 ? " paced at " + std::to_string(static_cast<int>(rate_per_s)) + "/s" : "";
  std::printf(
      "clients %d%s: %.0f verified submissions/s, p50 %.2f ms, p99 %.2f ms (%zu verified, %zu "
      "other, %.1f s)\n",
      clients, paced.c_str(), static_cast<double>(verified) / elapsed,
      percentile_ms(latencies_ms, 0.5), percentile_ms(latencies_ms, 0.99), verified.load(),
      other.load(), elapsed);
  return other == 0 ? 0 : 1;
}

// Rows generated by the database itself: PLAYERS players, GAMES games with figures drawn at
// random, half of them on today's board; then each player's best of each board.
int fill(const std::string& url, int games, int players) {
  store_open(url).reset();  // the schema made
  const std::string today =
      calendar_date_text(calendar_day_of(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count()));
  const int64_t today_day = *calendar_day_from_text(today);
  const std::string sqlite_prefix = "sqlite:";
  const bool sqlite = url.rfind(sqlite_prefix, 0) == 0;
  const std::string counter =
      sqlite ? "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
             : "WITH n(i) AS (SELECT generate_series(1, %d)) ";
  auto with_count = [&](int count) {
    char text[160];
    std::snprintf(text, sizeof text, counter.c_str(), count);
    return std::string(text);
  };
  const std::string board_of =
      sqlite ? "CASE WHEN i % 2 = 0 THEN '" + today + "' ELSE date(" + std::to_string(today_day) +
                   " * 86400 - (i % 365 + 1) * 86400, 'unixepoch') END"
             : "CASE WHEN i % 2 = 0 THEN '" + today + "' ELSE to_char(to_timestamp(" +
                   std::to_string(today_day) +
                   " * 86400 - (i % 365 + 1) * 86400) AT TIME ZONE 'UTC', 'YYYY-MM-DD') END";
  const std::string random_below = sqlite ? "abs(random()) % " : "floor(random() * ";
  const std::string close = sqlite ? "" : ")::int";
  const std::string sql =
      with_count(players) +
      "INSERT INTO players (name, name_key, token_hash, created_s) SELECT 'filler' || i,"
      " 'filler' || i, 'filler' || i, 0 FROM n;" +
      with_count(games) +
      "INSERT INTO games (player_id, board, level, score, turns, seed, started_s, submitted_s,"
      " identity, replay) SELECT (i % " +
      std::to_string(players) + ") + 1, " + board_of + ", " + random_below + "20" + close +
      " + 1, " + random_below + "40000" + close + ", " + random_below + "2000" + close +
      " + 1, 1, 0, 0, 'filler' || i, " + (sqlite ? "x'00'" : "'\\x00'::bytea") +
      " FROM n;"
      "DELETE FROM best;"
      "INSERT INTO best (board, player_id, game_id, score, level, turns) " +
      (sqlite ? std::string("SELECT board, player_id, id, score, level, turns FROM (SELECT *,"
                            " ROW_NUMBER() OVER (PARTITION BY board, player_id ORDER BY score"
                            " DESC, level DESC, turns, id) AS place FROM games) WHERE place = 1;")
              : std::string("SELECT DISTINCT ON (board, player_id) board, player_id, id, score,"
                            " level, turns FROM games ORDER BY board, player_id, score DESC,"
                            " level DESC, turns, id;"));
  const Clock::time_point start = Clock::now();
  if (sqlite) {
    sqlite3* db = nullptr;
    sqlite3_open(url.substr(sqlite_prefix.size()).c_str(), &db);
    char* message = nullptr;
    const int result =
        sqlite3_exec(db, ("BEGIN;" + sql + "COMMIT; ANALYZE;").c_str(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) std::fprintf(stderr, "server_load: %s\n", message);
    sqlite3_close(db);
    if (result != SQLITE_OK) return 1;
  } else {
    pqxx::connection connection(url);
    pqxx::work work(connection);
    work.exec("SELECT setval('players_id_seq', 1, false)");
    work.exec(sql);
    work.commit();
    pqxx::nontransaction analyze(connection);
    analyze.exec("ANALYZE");
  }
  std::printf("filled %d games of %d players in %.1f s\n", games, players, seconds_since(start));
  return 0;
}

int query_board(int port, int queries) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  std::vector<double> latencies_ms;
  size_t rows = 0;
  for (int i = 0; i < queries; ++i) {
    const Clock::time_point sent = Clock::now();
    const auto answer = client.Get("/api/v1/boards/today?limit=10");
    latencies_ms.push_back(seconds_since(sent) * 1000);
    if (!answer || answer->status != 200) return 1;
    rows = nlohmann::json::parse(answer->body)["rows"].size();
  }
  std::printf("board query (today, limit 10, %zu rows): p50 %.3f ms, p99 %.3f ms over %d queries\n",
              rows, percentile_ms(latencies_ms, 0.5), percentile_ms(latencies_ms, 0.99), queries);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  const std::string& mode = args[0];
  if (mode == "make-games" && args.size() == 3) return make_games(std::stoi(args[1]), args[2]);
  if (mode == "over" && args.size() == 3) return make_over(args[1], args[2]);
  if (mode == "verify" && args.size() >= 2) {
    return verify(args[1], args.size() > 2 ? std::stod(args[2]) : 3.0);
  }
  if ((mode == "load" || mode == "repeat") && args.size() >= 4) {
    return load(ports_of(args[1]), std::stoi(args[2]), read_games(args[3]), mode == "repeat",
                args.size() > 4 ? std::stod(args[4]) : 10.0,
                args.size() > 5 ? std::stod(args[5]) : 0);
  }
  if (mode == "fill" && args.size() == 4)
    return fill(args[1], std::stoi(args[2]), std::stoi(args[3]));
  if (mode == "board" && args.size() == 3)
    return query_board(std::stoi(args[1]), std::stoi(args[2]));
  return usage();
}
