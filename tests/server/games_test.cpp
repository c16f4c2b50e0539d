// Real games through the server: the recorded games and a few hundred bot-played ones, ranked as
// --check-replay plays them, forged ones nowhere; an old schema brought up to date.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pqxx/pqxx>
#include <thread>

#include "server_fixture.h"

namespace {

using nlohmann::json;

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is closed when the function returns, so the bytes are in the file before another
// program is told to read it.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// What the program's own --check-replay prints for a file: "level L score S turns T", or "".
std::string check_replay(const std::string& path) {
  // The single quotes let the path hold spaces, and the program's error output is dropped so that
  // only its result line is read.
  const std::string command = game_binary + " --check-replay '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  // pclose waits for the program and gives its status. The line counts only if one was read and
  // the status is 0, so a refused replay yields "".
  const int status = pclose(pipe);
  std::string text = read && status == 0 ? line : "";
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Built in the same form as check_replay's line, so one string comparison covers level, score and
// turns together.
std::string figures_line(const json& body) {
  return "level " + body["level"].dump() + " score " + body["score"].dump() + " turns " +
         body["turns"].dump();
}

class Games : public ServerTest {};

TEST_P(Games, TheRecordedGamesRankAsCheckReplayPlaysThemAndOnlyThoseOver) {
  // With a limit of 0 one token can send the whole folder without being answered 429.
  start_server({"--rate-limit", "0"});
  const std::string token = token_for("Recorder");
  int ranked = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(SKRANDEL_SOURCE_DIR "/tests/replay/games")) {
    if (entry.path().extension() != ".skr") continue;
    const std::vector<uint8_t> bytes = file_bytes(entry.path());
    const std::string checked = check_replay(entry.path());
    Replay replay;
    std::string problem;
    // The flags are looked at only after a successful decode. A damaged file is still submitted
    // below and must get 422.
    const bool decodes = replay_decode(bytes.data(), bytes.size(), replay, problem);
    const bool daily = decodes && (replay.flags & replay_flag::daily) != 0;
    // The recorded board of the day is of a date whose board closed long ago.
    const bool rankable = !checked.empty() && replay.result.end == ReplayEnd::Over && !daily;
    const Answer answer = submit(token, bytes);
    if (rankable) {
      EXPECT_EQ(answer.status, 201) << entry.path() << ": " << answer.bytes;
      // The server's figures must equal those that the game program reports when it plays the same
      // file by itself.
      EXPECT_EQ(figures_line(answer.body), checked) << entry.path();
      EXPECT_EQ(answer.body["board"], "free");
      ++ranked;
    } else {
      EXPECT_EQ(answer.status, 422) << entry.path() << ": " << answer.bytes;
    }
  }
  // Keeps the test from passing on an empty folder, or on one where no game was fit to rank.
  EXPECT_GE(ranked, 3);
  const Answer games = get("/api/v1/players/Recorder?limit=1000");
  // Counts what was stored: each accepted game once, and none of the refused ones.
  EXPECT_EQ(games.body["games"].size(), static_cast<size_t>(ranked));
}

// Name, bytes, checked and forged are set before the clients start. The id is filled in by the
// client that sends the game and stays 0 if it is not accepted.
struct BotSubmission {
  std::string name;
  std::vector<uint8_t> bytes;
  std::string checked;  // what --check-replay prints of it
  bool forged = false;
  int64_t id = 0;
};

// The board as it must be: each player's best game, ranked.
std::vector<const BotSubmission*> expected_board(const std::vector<BotSubmission>& sent,
                                                 const std::string& board) {
  // The map and the returned rows point into sent, which must not grow or go away while they are
  // in use.
  std::map<std::string, const BotSubmission*> best;
  // A smaller key is a better game, as score and level are negated; fewer turns and then the lower
  // id settle ties.
  auto key = [](const BotSubmission& game) {
    const ReplayResult result = decoded(game.bytes).result;
    return std::make_tuple(-result.score, -result.level, result.turns, game.id);
  };
  for (const BotSubmission& game : sent) {
    if (game.forged || game.id == 0) continue;
    const bool daily = (decoded(game.bytes).flags & replay_flag::daily) != 0;
    // Skips a game of the other kind: on "free" a daily game gives true == true, and on a dated
    // board a free game gives false == false.
    if ((board == "free") == daily) continue;
    // A name seen for the first time gets a null pointer here, which the next line takes as having
    // no best game yet.
    auto& mine = best[game.name];
    if (mine == nullptr || key(game) < key(*mine)) mine = &game;
  }
  std::vector<const BotSubmission*> rows;
  for (const auto& [name, game] : best) rows.push_back(game);
  // The map hands the games over in order of name, so they still have to be put in order of rank.
  std::sort(rows.begin(), rows.end(),
            [&](const BotSubmission* a, const BotSubmission* b) { return key(*a) < key(*b); });
  return rows;
}

TEST_P(Games, AFewHundredBotGamesFromManyClientsRankAsCheckReplaySaysAndNoForgedOne) {
  start_server({"--rate-limit", "0"});
  constexpr int players = 30;
  constexpr int games = 300;
  std::vector<std::string> tokens;
  for (int i = 0; i < players; ++i) tokens.push_back(token_for("bot" + std::to_string(i)));
  const int64_t day = today();
  std::vector<BotSubmission> sent;
  for (int i = 0; i < games; ++i) {
    BotSubmission game;
    game.name = "bot" + std::to_string(i % players);
    // Differs for every i, so no two games are meant to be alike, which the server would answer as
    // a retry or a copy.
    const auto choices = static_cast<uint32_t>(1000 + i);
    // 3 divides 30, so a player stays on one board: bot2 sends only free games, bot0 and bot1 only
    // daily ones.
    game.bytes = i % 3 == 2 ? free_game(static_cast<uint32_t>(1 + i * 7), choices, 30 + i % 90)
                            : daily_game(day, choices, 30 + i % 120);
    // 10 divides 30 too, so bot9, bot19 and bot29 send nothing but forged games and must be
    // missing from the boards. That leaves 18 players on the daily board and 9 on the free one.
    if (i % 10 == 9) {
      Replay forged = decoded(game.bytes);
      forged.result.score += 500;
      game.bytes = replay_encode(forged);
      game.forged = true;
    }
    const std::string path = folder() + "/bot" + std::to_string(i) + ".skr";
    write_file(path, game.bytes);
    game.checked = check_replay(path);
    // The forging has to work as well: the game program must reject each forged file and accept
    // each of the others.
    EXPECT_EQ(game.checked.empty(), game.forged) << "game " << i;
    sent.push_back(std::move(game));
  }
  // Eight clients at once, each game from its player's token.
  std::atomic<size_t> next{0};
  std::vector<std::thread> clients;
  std::mutex failures_guard;
  std::vector<std::string> failures;
  for (int c = 0; c < 8; ++c) {
    clients.emplace_back([&] {
      // next++ gives each index to one client only, so a client can write its game's id without a
      // lock.
      for (size_t i; (i = next++) < sent.size();) {
        BotSubmission& game = sent[i];
        const Answer answer = submit(tokens[i % players], game.bytes);
        const int wanted = game.forged ? 422 : 201;
        if (answer.status == 201) game.id = answer.body["id"];
        // The figures are compared only when the status is the wanted one, so an error body is
        // never searched for them.
        if (answer.status != wanted ||
            (!game.forged && figures_line(answer.body) != game.checked)) {
          const std::lock_guard<std::mutex> lock(failures_guard);
          failures.push_back("game " + std::to_string(i) + ": " + std::to_string(answer.status) +
                             " " + answer.bytes);
        }
      }
    });
  }
  // After the joins every id is written and visible here, which expected_board relies on.
  for (std::thread& client : clients) client.join();
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(failures.empty()) << failures.front();
  for (const std::string& board : {calendar_date_text(day), std::string("free")}) {
    const std::vector<const BotSubmission*> wanted = expected_board(sent, board);
    const Answer answer = get("/api/v1/boards/" + board + "?limit=100");
    ASSERT_EQ(answer.body["rows"].size(), wanted.size()) << board;
    for (size_t i = 0; i < wanted.size(); ++i) {
      const json& row = answer.body["rows"][i];
      EXPECT_EQ(row["name"], wanted[i]->name) << board << " row " << i;
      EXPECT_EQ(row["id"], wanted[i]->id) << board << " row " << i;
      EXPECT_EQ(figures_line(row), wanted[i]->checked) << board << " row " << i;
    }
  }
}

// Version 1 of the schema, as a server of then left it: players and games, no best table.
const char* const schema_v1_sqlite =
    "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1);"
    "CREATE TABLE players (id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
    " name_key TEXT NOT NULL UNIQUE, token_hash TEXT NOT NULL UNIQUE, created_s INTEGER NOT NULL);"
    "CREATE TABLE games (id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players(id),"
    " board TEXT NOT NULL, level INTEGER NOT NULL, score INTEGER NOT NULL,"
    " turns INTEGER NOT NULL, seed INTEGER NOT NULL, started_s INTEGER NOT NULL,"
    " submitted_s INTEGER NOT NULL, identity TEXT NOT NULL UNIQUE, replay BLOB NOT NULL);"
    "CREATE INDEX games_by_player ON games (player_id, id);";
// The same tables in PostgreSQL's types. Its INTEGER has 32 bits where SQLite's holds 64, so ids,
// seeds and times are BIGINT here, and the replay is BYTEA.
const char* const schema_v1_postgres =
    "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1);"
    "CREATE TABLE players (id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL,"
    " name_key TEXT NOT NULL UNIQUE, token_hash TEXT NOT NULL UNIQUE, created_s BIGINT NOT NULL);"
    "CREATE TABLE games (id BIGSERIAL PRIMARY KEY, player_id BIGINT NOT NULL"
    " REFERENCES players(id), board TEXT NOT NULL, level INTEGER NOT NULL,"
    " score INTEGER NOT NULL, turns INTEGER NOT NULL, seed BIGINT NOT NULL,"
    " started_s BIGINT NOT NULL, submitted_s BIGINT NOT NULL, identity TEXT NOT NULL UNIQUE,"
    " replay BYTEA NOT NULL);"
    "CREATE INDEX games_by_player ON games (player_id, id);";
// Two players, three games on the board of 2026-12-01: Bob's 300 beats his 200 and Ann's 250.
const char* const old_rows =
    "INSERT INTO players (name, name_key, token_hash, created_s) VALUES"
    " ('Ann', 'ann', 'a', 0), ('Bob', 'bob', 'b', 0);"
    "INSERT INTO games (player_id, board, level, score, turns, seed, started_s, submitted_s,"
    " identity, replay) VALUES"
    " ((SELECT id FROM players WHERE name_key = 'bob'), '2026-12-01', 2, 200, 40, 1, 0, 0, 'g1', "
    "'x'),"
    " ((SELECT id FROM players WHERE name_key = 'ann'), '2026-12-01', 2, 250, 50, 1, 0, 0, 'g2', "
    "'x'),"
    " ((SELECT id FROM players WHERE name_key = 'bob'), '2026-12-01', 3, 300, 60, 1, 0, 0, 'g3', "
    "'x');";

// Works on the database directly, so the tests call it while no server is running. A failed ASSERT
// leaves only this function and not the test that called it.
void run_sql(Backend backend, const std::string& url, const std::string& sql) {
  if (backend == Backend::sqlite) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(url.substr(std::string("sqlite:").size()).c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // Runs all the statements in the string one after another. The message stays null on success,
    // and freeing null does nothing.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message != nullptr ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
  } else {
    pqxx::connection connection(url);
    pqxx::work work(connection);
    work.exec(sql);
    // Without the commit, the transaction would be rolled back when work goes out of scope.
    work.commit();
  }
}

TEST_P(Games, AnOldSchemaIsBroughtUpToDateWithItsGamesRankedAndANewerOneIsRefused) {
  const Backend backend = GetParam();
  // Must come before the server starts, so that it finds the version 1 tables instead of an empty
  // database.
  run_sql(
      backend, db_url(),
      std::string(backend == Backend::sqlite ? schema_v1_sqlite : schema_v1_postgres) + old_rows);
  start_server();
  const Answer board = get("/api/v1/boards/2026-12-01");
  // Three old games give two rows, one per player. They show only if the ranking is also filled
  // from games stored before the upgrade.
  ASSERT_EQ(board.body["rows"].size(), 2u) << board.bytes;
  EXPECT_EQ(board.body["rows"][0]["name"], "Bob");
  EXPECT_EQ(board.body["rows"][0]["score"], 300);
  EXPECT_EQ(board.body["rows"][1]["name"], "Ann");
  // The migrated board goes on taking games.
  const Answer added = submit(token_for("Cy"), daily_game(today(), 3));
  EXPECT_EQ(added.status, 201) << added.bytes;
  // Ann comes from the old rows and was never registered through this server, yet her name still
  // counts as taken.
  EXPECT_EQ(register_name("ANN").status, 409);
  servers().front()->stop();
  servers().clear();

  // The row joins what the table already holds, so the server has to notice the 99 beside any
  // lower version.
  run_sql(backend, db_url(), "INSERT INTO schema_version (version) VALUES (99)");
  // Started by hand because this start must fail, and its exit status and log are what is checked.
  server_harness::ServerProcess newer;
  EXPECT_FALSE(newer.start(server_binary, {"--db", db_url()}, folder() + "/newer.log"));
  EXPECT_EQ(newer.exit_status, 2);
  const std::string log = newer.log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("version 99"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Stores, Games, testing::Values(Backend::sqlite, Backend::postgres),
                         backend_name);

}  // namespace
