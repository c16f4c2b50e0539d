// The store in one SQLite file: write-ahead logging, so readers never wait for the writer;
// one writing connection, the readers from a small pool.
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "server/store.h"

namespace {

// How long SQLite keeps trying for a lock held by another connection before the call fails as
// busy.
constexpr int busy_timeout_ms = 5000;
// As many as the server has threads, so no call opens a connection of its own.
constexpr size_t reader_pool_max = 256;
// Bounds one transaction, and so how long the first game in it waits for its answer.
constexpr size_t group_commit_max = 256;

// Each migration takes the schema from the version before it to its own.
const char* const migrations[] = {
    // 1: the players and their games.
    "CREATE TABLE players (id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
    " name_key TEXT NOT NULL UNIQUE, token_hash TEXT NOT NULL UNIQUE,"
    " created_s INTEGER NOT NULL);"
    "CREATE TABLE games (id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players(id),"
    " board TEXT NOT NULL, level INTEGER NOT NULL, score INTEGER NOT NULL,"
    " turns INTEGER NOT NULL, seed INTEGER NOT NULL, started_s INTEGER NOT NULL,"
    " submitted_s INTEGER NOT NULL, identity TEXT NOT NULL UNIQUE, replay BLOB NOT NULL);"
    "CREATE INDEX games_by_player ON games (player_id, id);",
    // 2: each player's best game of each board, kept as games come, so a board is one index
    // range however many games there are.
    "CREATE TABLE best (board TEXT NOT NULL, player_id INTEGER NOT NULL,"
    " game_id INTEGER NOT NULL, score INTEGER NOT NULL, level INTEGER NOT NULL,"
    " turns INTEGER NOT NULL, PRIMARY KEY (board, player_id)) WITHOUT ROWID;"
    "CREATE INDEX best_ranked ON best (board, score DESC, level DESC, turns, game_id);"
    "INSERT INTO best (board, player_id, game_id, score, level, turns)"
    " SELECT board, player_id, id, score, level, turns FROM (SELECT *, ROW_NUMBER() OVER"
    " (PARTITION BY board, player_id ORDER BY score DESC, level DESC, turns, id) AS place"
    " FROM games) WHERE place = 1;",
};
// migrate() reads migrations[next - 1] up to this version, so the array and the constant must grow
// together.
static_assert(sizeof migrations / sizeof migrations[0] == store_schema_version);

// One prepared statement and its SQLite handle. Parameters count from 1 and columns from 0. It
// must be destroyed before its connection is closed or lent to another call.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // A throw here skips the destructor, but SQLite leaves the handle null when preparing fails,
    // so there is nothing to free.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) fail();
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  Statement& bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's string may be
    // gone before step().
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int index, const std::vector<uint8_t>& bytes) {
    sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  // True while there is a row; false at the end.
  bool step() {
    // An INSERT without RETURNING does all its work in this first step and gives false; a broken
    // constraint or a busy database throws.
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    fail();
    return false;
  }
  int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  int number(int column) const { return sqlite3_column_int(statement_, column); }
  std::string text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    // NULL becomes an empty string. The size is asked for after the text, so it is the length of
    // the UTF-8 form and zero bytes inside the text are kept.
    return bytes == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(bytes),
                             static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
  }
  std::vector<uint8_t> blob(int column) const {
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
    // Copied because SQLite's pointer is good only until the next step or the end of the
    // statement.
    return std::vector<uint8_t>(bytes, bytes + sqlite3_column_bytes(statement_, column));
  }

 private:
  // The message is that of the connection's latest failed call, so it has to be read before the
  // connection is used again.
  [[noreturn]] void fail() { throw StoreFailure(std::string("sqlite: ") + sqlite3_errmsg(db_)); }
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// Runs each statement in the text, separated by semicolons, and stops at the first that fails.
// Migrations rely on this, and on a surrounding transaction to undo the earlier ones.
void execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string line = message != nullptr ? message : "failed";
    sqlite3_free(message);
    throw StoreFailure("sqlite: " + line);
  }
}

sqlite3* open_connection(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own locking of the connection, so the store must keep each
  // connection to one thread at a time: writing_ does it for the writer, lending does it for the
  // readers.
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // A failed open usually still gives a handle, which holds the message and must be closed. It
    // is null only when there was no memory for it.
    const std::string line = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StoreFailure("sqlite: " + path + ": " + line);
  }
  sqlite3_busy_timeout(db, busy_timeout_ms);
  return db;
}

// The changes of one transaction, rolled back unless committed.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at the start, so what is read inside cannot be changed by
  // another process before the write. If BEGIN fails the constructor throws, and no ROLLBACK is
  // sent.
  explicit Transaction(sqlite3* db) : db_(db) { execute(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() {
    execute(db_, "COMMIT");
    // Set only after COMMIT succeeded, so a commit that fails is still rolled back by the
    // destructor.
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

int schema_version(sqlite3* db) {
  execute(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  Statement query(db, "SELECT MAX(version) FROM schema_version");
  // MAX over an empty table still gives one row, holding NULL, which number() reads as 0.
  return query.step() ? query.number(0) : 0;
}

void migrate(sqlite3* db) {
  // Opened before the version is read: a second process starting on the same file waits for the
  // lock and then sees the finished schema.
  Transaction transaction(db);
  const int version = schema_version(db);
  if (version > store_schema_version) {
    throw StoreFailure("the database's schema is version " + std::to_string(version) +
                       ", newer than this server's " + std::to_string(store_schema_version));
  }
  // A new file starts at version 0 and runs both entries; one at version 1 runs only
  // migrations[1]. Changes and version rows are committed together.
  for (int next = version + 1; next <= store_schema_version; ++next) {
    execute(db, migrations[next - 1]);
    Statement record(db, "INSERT INTO schema_version (version) VALUES (?1)");
    record.bind(1, next).step();
  }
  transaction.commit();
}

// Reads by position, in the order of figures_columns; a change to one needs the same change in the
// other.
GameFigures figures_of(const Statement& row) {
  GameFigures figures;
  figures.id = row.integer(0);
  figures.name = row.text(1);
  figures.board = row.text(2);
  figures.level = row.number(3);
  figures.score = row.number(4);
  figures.turns = row.number(5);
  figures.submitted_s = row.integer(6);
  return figures;
}

// Parameters 2 to 5 are the score, level, turns and game id of the player's best. The ranges do
// not overlap: each asks for equality on what the one before compared. For (300, 4, 25, id 9), a
// row (300, 4, 20, id 11) is counted once, by the third.
constexpr const char* rank_query =
    "SELECT (SELECT COUNT(*) FROM best WHERE board = ?1 AND score > ?2)"
    " + (SELECT COUNT(*) FROM best WHERE board = ?1 AND score = ?2 AND level > ?3)"
    " + (SELECT COUNT(*) FROM best WHERE board = ?1 AND score = ?2 AND level = ?3"
    " AND turns < ?4) + (SELECT COUNT(*) FROM best WHERE board = ?1 AND score = ?2"
    " AND level = ?3 AND turns = ?4 AND game_id < ?5)";

// Ends in a space because the callers append their own WHERE clause.
constexpr const char* figures_columns =
    "SELECT g.id, p.name, g.board, g.level, g.score, g.turns, g.submitted_s FROM games g"
    " JOIN players p ON p.id = g.player_id ";

// All writes use writer_ while holding writing_. add_player() does so on the caller's thread;
// add_game() queues the game and waits while writer_thread_ stores it with others. Reads borrow a
// read-only connection each and do not take writing_.
class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& path) : path_(path) {
    // Opened before any reader, since this connection creates the file and the readers, being
    // read-only, cannot.
    writer_ = open_connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
      execute(writer_, "PRAGMA journal_mode = WAL");
      // In WAL a commit at NORMAL survives the program's crash; the machine's crash may take
      // the last commits back, never corrupt the file.
      execute(writer_, "PRAGMA synchronous = NORMAL");
      // SQLite leaves this off by default and sets it per connection. With it, a game whose
      // player_id has no player is refused.
      execute(writer_, "PRAGMA foreign_keys = ON");
      migrate(writer_);
    } catch (const StoreFailure&) {
      // No destructor runs for a store that was never made.
      sqlite3_close(writer_);
      throw;
    }
    // Started last, when the tables exist. Had the thread been running when the constructor threw,
    // destroying it unjoined would end the program.
    writer_thread_ = std::thread([this] { write_games(); });
  }
  ~SqliteStore() override {
    {
      const std::lock_guard<std::mutex> lock(queue_guard_);
      // Set under the lock, so the writer cannot miss it between testing its condition and going
      // to sleep.
      stopping_ = true;
    }
    queue_changed_.notify_all();
    // The writer empties the queue before it ends, and only then may its connection be closed.
    // readers_ holds just the connections given back, so other calls must have finished before the
    // store is destroyed.
    writer_thread_.join();
    for (sqlite3* reader : readers_) sqlite3_close(reader);
    sqlite3_close(writer_);
  }

  bool add_player(const std::string& name, const std::string& name_key,
                  const std::string& token_hash) override {
    // Keeps this transaction apart from the writer thread's, as both use the same connection and
    // SQLite does not nest BEGIN.
    const std::lock_guard<std::mutex> lock(writing_);
    Transaction transaction(writer_);
    {
      Statement taken(writer_, "SELECT 1 FROM players WHERE name_key = ?1");
      // The transaction rolls back on this return, with nothing changed. The inner block ends the
      // query before the insert and the commit.
      if (taken.bind(1, name_key).step()) return false;
    }
    // strftime gives the seconds as text, which the INTEGER column turns into a number.
    Statement insert(writer_,
                     "INSERT INTO players (name, name_key, token_hash, created_s)"
                     " VALUES (?1, ?2, ?3, strftime('%s', 'now'))");
    insert.bind(1, name).bind(2, name_key).bind(3, token_hash).step();
    transaction.commit();
    return true;
  }

  std::optional<StoredPlayer> player_by_token(const std::string& token_hash) override {
    // Declared before the statement so that it is destroyed after it: the query is finished before
    // another call can get the connection.
    Reader reader(*this);
    Statement query(reader.db, "SELECT id, name FROM players WHERE token_hash = ?1");
    if (!query.bind(1, token_hash).step()) return std::nullopt;
    return StoredPlayer{query.integer(0), query.text(1)};
  }

  // The writer takes the games that wait and stores them all in one transaction (a group
  // commit): each answer comes after the commit that holds its game.
  AddedGame add_game(const NewGame& game) override {
    // Lives on the caller's stack, and the queue holds only its address. That works because this
    // call does not return before the writer has set done.
    PendingGame pending{&game, {}, nullptr, false};
    {
      const std::lock_guard<std::mutex> lock(queue_guard_);
      queue_.push_back(&pending);
    }
    // Callers and the writer thread wait on the same condition, so waking just one could wake a
    // caller and leave the writer asleep.
    queue_changed_.notify_all();
    std::unique_lock<std::mutex> lock(queue_guard_);
    // Each finished batch wakes all waiting callers; those whose game was not in it go back to
    // waiting.
    queue_changed_.wait(lock, [&] { return pending.done; });
    // The failure was caught on the writer's thread and is thrown again here, on the thread that
    // sent the game.
    if (pending.failure) std::rethrow_exception(pending.failure);
    return pending.added;
  }

 private:
  // The writer fills added or failure first and sets done last, under queue_guard_; the caller
  // reads the other two only after seeing done.
  struct PendingGame {
    const NewGame* game;
    AddedGame added;
    std::exception_ptr failure;
    bool done = false;
  };

  void write_games() {
    for (;;) {
      std::vector<PendingGame*> batch;
      {
        std::unique_lock<std::mutex> lock(queue_guard_);
        queue_changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // The wait ends with an empty queue only when stopping, so games already queued are stored
        // before the thread ends.
        if (queue_.empty()) return;
        // Games that arrive during one commit gather for the next batch. With 300 waiting, the
        // first takes 256 and the next the other 44, in the order they came.
        const size_t count = std::min(queue_.size(), group_commit_max);
        batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
      }
      // Runs without queue_guard_, so callers can add to the queue while the disk works.
      store_batch(batch);
      {
        const std::lock_guard<std::mutex> lock(queue_guard_);
        // Once the lock is released a caller may return and its PendingGame is gone, so the batch
        // must not be touched after this block.
        for (PendingGame* pending : batch) pending->done = true;
      }
      queue_changed_.notify_all();
    }
  }

  // One game's failure takes back that game alone; a failed commit takes back them all.
  void store_batch(const std::vector<PendingGame*>& batch) {
    const std::lock_guard<std::mutex> lock(writing_);
    try {
      Transaction transaction(writer_);
      for (PendingGame* pending : batch) {
        // A savepoint for each game lets one be undone while the transaction and the games before
        // it stand.
        execute(writer_, "SAVEPOINT game");
        try {
          pending->added = store_game(*pending->game);
          execute(writer_, "RELEASE game");
        } catch (const StoreFailure&) {
          pending->failure = std::current_exception();
          // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be released
          // as well.
          execute(writer_, "ROLLBACK TO game; RELEASE game");
        }
      }
      transaction.commit();
    } catch (const StoreFailure&) {
      // Reached when BEGIN, a savepoint command or the commit fails. Games already given an answer
      // get this failure too, so their add_game() throws instead of reporting a game that was not
      // kept; a game that failed by itself keeps its own reason.
      for (PendingGame* pending : batch) {
        if (!pending->failure) pending->failure = std::current_exception();
      }
    }
  }

  AddedGame store_game(const NewGame& game) {
    AddedGame added;
    {
      // Looking first is enough here, because the transaction already holds the file's write lock.
      // It also finds a game stored earlier in the same batch.
      Statement earlier(writer_, "SELECT id, player_id, board FROM games WHERE identity = ?1");
      if (earlier.bind(1, game.identity_hash).step()) {
        if (earlier.integer(1) != game.player_id) return {GameAdded::copy, 0, 0};
        added.how = GameAdded::again;
        added.id = earlier.integer(0);
        // The stored game's board is used, not the one sent now, and the rank is the present one.
        added.rank = rank_of(game.player_id, earlier.text(2));
        return added;
      }
    }
    Statement insert(writer_,
                     "INSERT INTO games (player_id, board, level, score, turns, seed, started_s,"
                     " submitted_s, identity, replay) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
                     " ?10)");
    insert.bind(1, game.player_id).bind(2, game.board).bind(3, game.level).bind(4, game.score);
    insert.bind(5, game.turns).bind(6, static_cast<int64_t>(game.seed)).bind(7, game.started_s);
    insert.bind(8, game.submitted_s).bind(9, game.identity_hash).bind(10, game.replay).step();
    // games.id is an INTEGER PRIMARY KEY and so the rowid itself, which makes this the new game's
    // id.
    added.id = sqlite3_last_insert_rowid(writer_);
    // Changes the player's row only for a better game, with turns swapped in the comparison so
    // that fewer wins. Old (300, 4, 25) and new (300, 4, 20) compare 25 > 20, so the new one
    // replaces it; with 25 turns again the earlier game stays.
    Statement best(writer_,
                   "INSERT INTO best (board, player_id, game_id, score, level, turns)"
                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (board, player_id) DO UPDATE"
                   " SET game_id = excluded.game_id, score = excluded.score,"
                   " level = excluded.level, turns = excluded.turns"
                   " WHERE (excluded.score, excluded.level, best.turns)"
                   " > (best.score, best.level, excluded.turns)");
    best.bind(1, game.board).bind(2, game.player_id).bind(3, added.id).bind(4, game.score);
    best.bind(5, game.level).bind(6, game.turns).step();
    // The place of the player's best game, which may be an older one than the game just stored.
    added.rank = rank_of(game.player_id, game.board);
    return added;
  }

 public:
  std::vector<BoardRow> board(const std::string& board, int limit) override {
    Reader reader(*this);
    Statement query(reader.db,
                    "SELECT p.name, b.level, b.score, b.turns, b.game_id FROM best b"
                    " JOIN players p ON p.id = b.player_id WHERE b.board = ?1"
                    " ORDER BY b.score DESC, b.level DESC, b.turns, b.game_id LIMIT ?2");
    query.bind(1, board).bind(2, limit);
    std::vector<BoardRow> rows;
    while (query.step()) {
      // The rank is the place in the sorted answer, taken before the row is added, so ranks run
      // from 1 without gaps or ties.
      rows.push_back({static_cast<int>(rows.size()) + 1, query.text(0), query.number(1),
                      query.number(2), query.number(3), query.integer(4)});
    }
    return rows;
  }

  std::optional<PlayerGames> player_games(const std::string& name_key, int limit) override {
    Reader reader(*this);
    Statement player(reader.db, "SELECT id, name FROM players WHERE name_key = ?1");
    // Ends here only for an unknown name; a player without games goes on and gets an empty list.
    // The statement stays on its row, so the id and name can still be read below.
    if (!player.bind(1, name_key).step()) return std::nullopt;
    Statement query(reader.db, (std::string(figures_columns) +
                                "WHERE g.player_id = ?1 ORDER BY g.id DESC LIMIT ?2")
                                   .c_str());
    query.bind(1, player.integer(0)).bind(2, limit);
    PlayerGames found{player.text(1), {}};
    while (query.step()) found.games.push_back(figures_of(query));
    return found;
  }

  std::optional<GameFigures> game(int64_t id) override {
    Reader reader(*this);
    Statement query(reader.db, (std::string(figures_columns) + "WHERE g.id = ?1").c_str());
    if (!query.bind(1, id).step()) return std::nullopt;
    return figures_of(query);
  }

  std::optional<std::vector<uint8_t>> replay(int64_t id) override {
    Reader reader(*this);
    Statement query(reader.db, "SELECT replay FROM games WHERE id = ?1");
    if (!query.bind(1, id).step()) return std::nullopt;
    return query.blob(0);
  }

  void check() override {
    Reader reader(*this);
    // Reads a real table, so the file itself must answer. A failure to open, prepare or step
    // throws StoreFailure.
    Statement query(reader.db, "SELECT COUNT(*) FROM schema_version");
    query.step();
  }

 private:
  // A reading connection for the length of one call, back to the pool after it.
  struct Reader {
    // If take_reader() throws, the destructor does not run and nothing is given back.
    explicit Reader(SqliteStore& store) : store_(store), db(store.take_reader()) {}
    ~Reader() { store_.give_back(db); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    SqliteStore& store_;
    sqlite3* db;
  };

  sqlite3* take_reader() {
    {
      const std::lock_guard<std::mutex> lock(pool_);
      if (!readers_.empty()) {
        sqlite3* reader = readers_.back();
        readers_.pop_back();
        return reader;
      }
    }
    // Opened outside the lock, so other calls can use the pool meanwhile. The number open at once
    // is not limited here; give_back() limits only how many are kept.
    return open_connection(path_, SQLITE_OPEN_READONLY);
  }

  void give_back(sqlite3* reader) {
    const std::lock_guard<std::mutex> lock(pool_);
    if (readers_.size() < reader_pool_max) {
      readers_.push_back(reader);
    } else {
      sqlite3_close(reader);
    }
  }

  // The player's place on a board, inside the writer's transaction: the rows ahead counted
  // as four ranges of the ranking's index.
  int rank_of(int64_t player_id, const std::string& board) {
    Statement mine(writer_,
                   "SELECT score, level, turns, game_id FROM best WHERE board = ?1"
                   " AND player_id = ?2");
    // No best row on this board gives 0, which is not a real rank, since places start at 1.
    if (!mine.bind(1, board).bind(2, player_id).step()) return 0;
    Statement ahead(writer_, rank_query);
    ahead.bind(1, board).bind(2, mine.integer(0)).bind(3, mine.integer(1));
    ahead.bind(4, mine.integer(2)).bind(5, mine.integer(3)).step();
    return static_cast<int>(ahead.integer(0)) + 1;
  }

  // Kept because readers are opened later, when a call finds the pool empty.
  std::string path_;
  sqlite3* writer_ = nullptr;
  // Held for a whole transaction on writer_. queue_guard_ is a separate lock, held only briefly,
  // for queue_, stopping_ and the done flags.
  std::mutex writing_;
  std::mutex queue_guard_;
  std::condition_variable queue_changed_;
  std::vector<PendingGame*> queue_;
  bool stopping_ = false;
  std::thread writer_thread_;
  std::mutex pool_;
  // Idle readers only; a lent one belongs to its Reader until the call ends.
  std::vector<sqlite3*> readers_;
};

}  // namespace

std::unique_ptr<Store> store_open_sqlite(const std::string& path) {
  // A StoreFailure from the constructor passes straight to the caller, with its connection already
  // closed.
  return std::make_unique<SqliteStore>(path);
}
