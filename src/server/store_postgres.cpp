// The store in PostgreSQL, for several servers on one database: a pool of connections each
// with its statements prepared; the database's own constraints settle two servers taking the
// same name or the same game at once.
#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>
#include <vector>

#include "server/store.h"

namespace {

// The limit on opened_, so it holds for each store and not for all servers together. With 16 calls
// running, the next one waits in take().
constexpr size_t pool_size = 16;
// Any number that the servers agree on: they take it while one of them migrates.
constexpr int64_t migration_lock = 0x534B5252;

// Entry n - 1 takes the schema from version n - 1 to n. A database that has recorded a version
// skips its entry for good, so a change to the schema needs a new entry at the end and a higher
// store_schema_version.
const char* const migrations[] = {
    // 1: the players and their games.
    "CREATE TABLE players (id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL,"
    " name_key TEXT NOT NULL UNIQUE, token_hash TEXT NOT NULL UNIQUE,"
    " created_s BIGINT NOT NULL);"
    "CREATE TABLE games (id BIGSERIAL PRIMARY KEY, player_id BIGINT NOT NULL"
    " REFERENCES players(id), board TEXT NOT NULL, level INTEGER NOT NULL,"
    " score INTEGER NOT NULL, turns INTEGER NOT NULL, seed BIGINT NOT NULL,"
    " started_s BIGINT NOT NULL, submitted_s BIGINT NOT NULL, identity TEXT NOT NULL UNIQUE,"
    " replay BYTEA NOT NULL);"
    "CREATE INDEX games_by_player ON games (player_id, id);",
    // 2: each player's best game of each board, kept as games come.
    "CREATE TABLE best (board TEXT NOT NULL, player_id BIGINT NOT NULL,"
    " game_id BIGINT NOT NULL, score INTEGER NOT NULL, level INTEGER NOT NULL,"
    " turns INTEGER NOT NULL, PRIMARY KEY (board, player_id));"
    "CREATE INDEX best_ranked ON best (board, score DESC, level DESC, turns, game_id);"
    "INSERT INTO best (board, player_id, game_id, score, level, turns)"
    " SELECT DISTINCT ON (board, player_id) board, player_id, id, score, level, turns"
    " FROM games ORDER BY board, player_id, score DESC, level DESC, turns, id;",
};
// migrate() indexes the array by version, so a raised version without its entry would read past
// the end.
static_assert(sizeof migrations / sizeof migrations[0] == store_schema_version);

struct Prepared {
  const char* name;
  const char* sql;
};

// Prepared under these names on each connection that connect() makes. The names and the order of
// the parameters must match the exec_prepared calls below, and results are read by column
// position.
const Prepared statements[] = {
    {"add_player",
     "INSERT INTO players (name, name_key, token_hash, created_s) VALUES ($1, $2, $3,"
     " EXTRACT(EPOCH FROM now())::BIGINT) ON CONFLICT (name_key) DO NOTHING RETURNING id"},
    {"player_by_token", "SELECT id, name FROM players WHERE token_hash = $1"},
    {"add_game",
     "INSERT INTO games (player_id, board, level, score, turns, seed, started_s, submitted_s,"
     " identity, replay) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"
     " ON CONFLICT (identity) DO NOTHING RETURNING id"},
    {"earlier_game", "SELECT id, player_id, board FROM games WHERE identity = $1"},
    {"add_best",
     "INSERT INTO best (board, player_id, game_id, score, level, turns)"
     " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (board, player_id) DO UPDATE"
     " SET game_id = excluded.game_id, score = excluded.score, level = excluded.level,"
     " turns = excluded.turns WHERE (excluded.score, excluded.level, best.turns)"
     " > (best.score, best.level, excluded.turns)"},
    {"mine", "SELECT score, level, turns, game_id FROM best WHERE board = $1 AND player_id = $2"},
    // The rows ahead of a player's best, as four ranges of the ranking's index.
    {"rank",
     "SELECT (SELECT COUNT(*) FROM best WHERE board = $1 AND score > $2)"
     " + (SELECT COUNT(*) FROM best WHERE board = $1 AND score = $2 AND level > $3)"
     " + (SELECT COUNT(*) FROM best WHERE board = $1 AND score = $2 AND level = $3"
     " AND turns < $4) + (SELECT COUNT(*) FROM best WHERE board = $1 AND score = $2"
     " AND level = $3 AND turns = $4 AND game_id < $5)"},
    {"board",
     "SELECT p.name, b.level, b.score, b.turns, b.game_id FROM best b"
     " JOIN players p ON p.id = b.player_id WHERE b.board = $1"
     " ORDER BY b.score DESC, b.level DESC, b.turns, b.game_id LIMIT $2"},
    {"player_id", "SELECT id, name FROM players WHERE name_key = $1"},
    {"player_games",
     "SELECT g.id, p.name, g.board, g.level, g.score, g.turns, g.submitted_s FROM games g"
     " JOIN players p ON p.id = g.player_id WHERE g.player_id = $1 ORDER BY g.id DESC LIMIT $2"},
    {"game",
     "SELECT g.id, p.name, g.board, g.level, g.score, g.turns, g.submitted_s FROM games g"
     " JOIN players p ON p.id = g.player_id WHERE g.id = $1"},
    {"replay", "SELECT replay FROM games WHERE id = $1"},
};

// Reads by position, so "game" and "player_games" must both select id, name, board, level, score,
// turns and submission time in this order.
GameFigures figures_of(const pqxx::row& row) {
  GameFigures figures;
  figures.id = row[0].as<int64_t>();
  figures.name = row[1].as<std::string>();
  figures.board = row[2].as<std::string>();
  figures.level = row[3].as<int>();
  figures.score = row[4].as<int>();
  figures.turns = row[5].as<int>();
  figures.submitted_s = row[6].as<int64_t>();
  return figures;
}

// PostgreSQL's messages can run over several lines, while a StoreFailure carries one. "ERROR: x"
// followed by a second line becomes "postgresql: ERROR: x".
std::string first_line(const char* what) {
  std::string line = what;
  const size_t end = line.find('\n');
  return "postgresql: " + (end == std::string::npos ? line : line.substr(0, end));
}

// The version check, the schema changes and the version rows share one transaction, so a failure
// part way leaves the database at its old version.
void migrate(pqxx::connection& connection) {
  pqxx::work work(connection);
  // Held until this transaction ends. A second server starting at the same time waits here, then
  // reads the version the first one committed and has nothing left to do.
  work.exec_params("SELECT pg_advisory_xact_lock($1)", migration_lock);
  work.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  // One row is added for each migration, so the highest is the current version; a new, empty table
  // gives 0.
  const pqxx::row row = work.exec1("SELECT COALESCE(MAX(version), 0) FROM schema_version");
  const int version = row[0].as<int>();
  if (version > store_schema_version) {
    throw StoreFailure("the database's schema is version " + std::to_string(version) +
                       ", newer than this server's " + std::to_string(store_schema_version));
  }
  // From version 1 the loop runs once: next is 2, migrations[1] runs and 2 is recorded. At version
  // 2 it does not run.
  for (int next = version + 1; next <= store_schema_version; ++next) {
    work.exec(migrations[next - 1]);
    work.exec_params("INSERT INTO schema_version (version) VALUES ($1)", next);
  }
  work.commit();
}

// The public methods pass their work to run(), which lends a connection for one call. The work
// opens its own transaction and copies what it needs out of the results, so nothing it returns
// depends on the connection. The pool's state, idle_ and opened_, is guarded by pool_.
class PostgresStore final : public Store {
 public:
  // Migrates before any call can come, so a bad address or a newer schema shows at once. This
  // first connection is not counted in opened_ and is closed again, so the pool starts empty.
  explicit PostgresStore(const std::string& url) : url_(url) {
    try {
      auto first = connect();
      migrate(*first);
      first->disconnect();
    } catch (const pqxx::failure& failure) {
      throw StoreFailure(first_line(failure.what()));
    }
  }

  bool add_player(const std::string& name, const std::string& name_key,
                  const std::string& token_hash) override {
    return run([&](pqxx::connection& connection) {
      pqxx::work work(connection);
      // The unique name_key decides between two servers: the later insert waits for the earlier
      // transaction, then returns no row, which becomes false. A clash on token_hash is not
      // covered by the ON CONFLICT and throws instead.
      const pqxx::result added = work.exec_prepared("add_player", name, name_key, token_hash);
      work.commit();
      return !added.empty();
    });
  }

  std::optional<StoredPlayer> player_by_token(const std::string& token_hash) override {
    return run([&](pqxx::connection& connection) -> std::optional<StoredPlayer> {
      pqxx::read_transaction work(connection);
      const pqxx::result found = work.exec_prepared("player_by_token", token_hash);
      if (found.empty()) return std::nullopt;
      return StoredPlayer{found[0][0].as<int64_t>(), found[0][1].as<std::string>()};
    });
  }

  AddedGame add_game(const NewGame& game) override {
    return run([&](pqxx::connection& connection) {
      pqxx::work work(connection);
      const pqxx::binarystring replay(game.replay.data(), game.replay.size());
      // Inserting first, instead of looking first, lets the unique identity settle two servers
      // storing the same game: the loser gets no row. The seed is widened because a uint32_t can
      // reach 4294967295, beyond INTEGER but within BIGINT.
      const pqxx::result inserted =
          work.exec_prepared("add_game", game.player_id, game.board, game.level, game.score,
                             game.turns, static_cast<int64_t>(game.seed), game.started_s,
                             game.submitted_s, game.identity_hash, replay);
      AddedGame added;
      std::string board = game.board;
      if (inserted.empty()) {
        // At PostgreSQL's default isolation each statement sees what was committed before it
        // began, so the row that the insert collided with can be read here.
        const pqxx::row earlier = work.exec_prepared1("earlier_game", game.identity_hash);
        // The same seed and commands from another player. Leaving without a commit rolls back, and
        // nothing had been written.
        if (earlier[1].as<int64_t>() != game.player_id) return AddedGame{GameAdded::copy, 0, 0};
        added.how = GameAdded::again;
        added.id = earlier[0].as<int64_t>();
        // The rank is then taken on the board the game was stored under, whatever board was sent
        // this time.
        board = earlier[2].as<std::string>();
      } else {
        added.id = inserted[0][0].as<int64_t>();
        // Replaces the player's row only for a better game. Turns are swapped between the two
        // sides of the comparison so that fewer wins: old (500, 7, 40) against new (500, 7, 38)
        // compares 40 > 38 and replaces. An exact tie is not greater, so the earlier game stays.
        work.exec_prepared("add_best", game.board, game.player_id, added.id, game.score, game.level,
                           game.turns);
      }
      // The rank belongs to the player's best game, which need not be the one just sent: a game of
      // 300 after a best of 500 is answered with the place of the 500.
      const pqxx::row mine = work.exec_prepared1("mine", board, game.player_id);
      const pqxx::row ahead =
          work.exec_prepared1("rank", board, mine[0].as<int>(), mine[1].as<int>(),
                              mine[2].as<int>(), mine[3].as<int64_t>());
      // Rows ahead plus one. With two higher scores, one equal score at a higher level and one
      // full tie with a lower game id, 2 + 1 + 0 + 1 gives rank 5.
      added.rank = ahead[0].as<int>() + 1;
      work.commit();
      return added;
    });
  }

  std::vector<BoardRow> board(const std::string& board, int limit) override {
    return run([&](pqxx::connection& connection) {
      pqxx::read_transaction work(connection);
      std::vector<BoardRow> rows;
      for (const pqxx::row& row : work.exec_prepared("board", board, limit)) {
        // The rank is the row's place in the sorted answer, counted before the row is added. The
        // game id breaks the last tie, so no two rows share a rank, and the order agrees with the
        // "rank" statement.
        rows.push_back({static_cast<int>(rows.size()) + 1, row[0].as<std::string>(),
                        row[1].as<int>(), row[2].as<int>(), row[3].as<int>(),
                        row[4].as<int64_t>()});
      }
      return rows;
    });
  }

  std::optional<PlayerGames> player_games(const std::string& name_key, int limit) override {
    return run([&](pqxx::connection& connection) -> std::optional<PlayerGames> {
      pqxx::read_transaction work(connection);
      const pqxx::result player = work.exec_prepared("player_id", name_key);
      // Asked separately so that an unknown name gives nothing, while a registered player without
      // games gives the name and an empty list.
      if (player.empty()) return std::nullopt;
      PlayerGames found{player[0][1].as<std::string>(), {}};
      for (const pqxx::row& row :
           work.exec_prepared("player_games", player[0][0].as<int64_t>(), limit)) {
        found.games.push_back(figures_of(row));
      }
      return found;
    });
  }

  std::optional<GameFigures> game(int64_t id) override {
    return run([&](pqxx::connection& connection) -> std::optional<GameFigures> {
      pqxx::read_transaction work(connection);
      const pqxx::result found = work.exec_prepared("game", id);
      if (found.empty()) return std::nullopt;
      return figures_of(found[0]);
    });
  }

  std::optional<std::vector<uint8_t>> replay(int64_t id) override {
    return run([&](pqxx::connection& connection) -> std::optional<std::vector<uint8_t>> {
      pqxx::read_transaction work(connection);
      const pqxx::result found = work.exec_prepared("replay", id);
      if (found.empty()) return std::nullopt;
      const pqxx::binarystring bytes(found[0][0]);
      return std::vector<uint8_t>(bytes.begin(), bytes.end());
    });
  }

  void check() override {
    run([](pqxx::connection& connection) {
      // No BEGIN and COMMIT are needed for this one query. It still takes a connection from the
      // pool, so it waits like other calls when all are in use.
      pqxx::nontransaction work(connection);
      work.exec("SELECT 1");
      // run() keeps the work's answer in a variable, so the work must return some value.
      return 0;
    });
  }

 private:
  std::unique_ptr<pqxx::connection> connect() {
    auto connection = std::make_unique<pqxx::connection>(url_);
    // Prepared statements belong to one connection in PostgreSQL, so a new connection needs the
    // whole list again.
    for (const Prepared& statement : statements) connection->prepare(statement.name, statement.sql);
    return connection;
  }

  // A connection from the pool for one call; a broken one is dropped, and the next call opens
  // a new one.
  template <typename Work>
  auto run(Work&& work) -> decltype(work(std::declval<pqxx::connection&>())) {
    // From here the call holds one slot of the pool, and each way out below must give it back, or
    // the limit would shrink for good.
    std::unique_ptr<pqxx::connection> connection = take();
    try {
      // Connecting happens outside the pool's lock, so a slow connection does not hold up calls
      // that find an idle one.
      if (!connection) connection = connect();
      auto answer = work(*connection);
      // The work's transaction object is gone by now, so the connection goes back with no
      // transaction open.
      give_back(std::move(connection));
      return answer;
    } catch (const pqxx::broken_connection& broken) {
      // Null gives back the slot without a connection. This handler must stand before the next
      // one, because broken_connection is itself a pqxx::failure.
      give_back(nullptr);
      throw StoreFailure(first_line(broken.what()));
    } catch (const pqxx::failure& failure) {
      // A refused statement does not spoil the connection once its transaction is rolled back, so
      // an open one is kept; a closed one, or one never made, gives back its slot.
      give_back(connection && connection->is_open() ? std::move(connection) : nullptr);
      throw StoreFailure(first_line(failure.what()));
    } catch (...) {
      // For any other exception the connection is dropped even if it is open, and the exception
      // goes on unchanged.
      give_back(nullptr);
      throw;
    }
  }

  // Waits while every connection is in use; an empty slot means "open one".
  std::unique_ptr<pqxx::connection> take() {
    std::unique_lock<std::mutex> lock(pool_);
    free_.wait(lock, [this] { return !idle_.empty() || opened_ < pool_size; });
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
    // Counted under the lock before the connection exists, so callers arriving together cannot
    // pass the limit. With 15 open, the first caller makes it 16 and the second waits.
    ++opened_;
    return nullptr;
  }

  void give_back(std::unique_ptr<pqxx::connection> connection) {
    {
      const std::lock_guard<std::mutex> lock(pool_);
      if (connection) {
        // opened_ stays as it is, since an idle connection still counts towards the limit.
        idle_.push_back(std::move(connection));
      } else {
        --opened_;
      }
    }
    // One slot came free, so one waiter is enough. It is woken after the lock is released and need
    // not wait for it here.
    free_.notify_one();
  }

  std::string url_;
  std::mutex pool_;
  std::condition_variable free_;
  // Only the connections not lent out; opened_ also counts those in use and those being opened.
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  size_t opened_ = 0;
};

}  // namespace

std::unique_ptr<Store> store_open_postgres(const std::string& url) {
  try {
    return std::make_unique<PostgresStore>(url);
  } catch (const std::exception& failure) {
    const auto* store_failure = dynamic_cast<const StoreFailure*>(&failure);
    // Already in its final form; wrapping it again would put a second "postgresql: " before the
    // text.
    if (store_failure != nullptr) throw;
    throw StoreFailure(first_line(failure.what()));
  }
}
