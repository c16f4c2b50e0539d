// Where the players and their games are kept: one interface, a SQLite file for one machine and
// PostgreSQL for several servers. Every call is safe from any thread.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct StoredPlayer {
  int64_t id = 0;
  std::string name;
};

struct NewGame {
  int64_t player_id = 0;
  std::string board;
  int level = 0;
  int score = 0;
  int turns = 0;
  uint32_t seed = 0;
  int64_t started_s = 0;
  int64_t submitted_s = 0;
  std::string identity_hash;  // a game's seed and commands, whoever sent them
  std::vector<uint8_t> replay;
};

enum class GameAdded { created, again, copy };

struct AddedGame {
  GameAdded how = GameAdded::created;
  int64_t id = 0;  // the stored game (the earlier one when sent again); 0 for a copy
  int rank = 0;    // the player's place on the game's board
};

struct GameFigures {
  int64_t id = 0;
  std::string name;
  std::string board;
  int level = 0;
  int score = 0;
  int turns = 0;
  int64_t submitted_s = 0;
};

struct PlayerGames {
  std::string name;  // as it was registered
  std::vector<GameFigures> games;
};

struct BoardRow {
  int rank = 0;
  std::string name;
  int level = 0;
  int score = 0;
  int turns = 0;
  int64_t id = 0;
};

// A store that cannot do what it is asked (the database gone, a full disk).
struct StoreFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Store {
 public:
  virtual ~Store() = default;
  // False when the name (by its key) is taken.
  virtual bool add_player(const std::string& name, const std::string& name_key,
                          const std::string& token_hash) = 0;
  virtual std::optional<StoredPlayer> player_by_token(const std::string& token_hash) = 0;
  // The game and its board's best-per-player row in one transaction; it returns after the
  // commit.
  virtual AddedGame add_game(const NewGame& game) = 0;
  // Each player's best game on a board, best first: score, then level, then fewer turns,
  // then the earlier submission.
  virtual std::vector<BoardRow> board(const std::string& board, int limit) = 0;
  // Nothing when no such player; the games newest first.
  virtual std::optional<PlayerGames> player_games(const std::string& name_key, int limit) = 0;
  virtual std::optional<GameFigures> game(int64_t id) = 0;
  virtual std::optional<std::vector<uint8_t>> replay(int64_t id) = 0;
  virtual void check() = 0;  // throws StoreFailure when the database does not answer
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://"); the schema made or brought up to
// date. Throws StoreFailure with one line.
std::unique_ptr<Store> store_open(const std::string& url);
std::unique_ptr<Store> store_open_sqlite(const std::string& path);
std::unique_ptr<Store> store_open_postgres(const std::string& url);

// The schema's version this program makes and reads.
constexpr int store_schema_version = 2;
