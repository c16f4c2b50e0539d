/*
 * Answers the HTTP API of the score server: it registers players, takes in their replays and shows
 * boards, games and replays. api_install ties each route to one Api object, which the handlers
 * share together with its store and its rate limits. A handler checks the request, asks the store
 * and answers, mostly in JSON; a failed check ends it early with a refusal. What a handler throws
 * is turned into an answer by the exception handler. Bodies announced as too large are turned away
 * before any route is chosen.
 */
#include "server/api.h"

#include <httplib.h>
#include <openssl/sha.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "server/calendar.h"
#include "server/player_name.h"
#include "server/rate_limit.h"
#include "server/submission.h"
#include "server/token.h"

namespace {

using nlohmann::json;

// Multiplies the allowance of one player: at 6 games a minute for a player, an address may send
// 60, so several players can share one.
constexpr int addresses_allowance = 10;  // an address may send ten tokens' worth of games
constexpr int board_limit_default = 10;
constexpr int board_limit_max = 100;
constexpr int player_games_default = 100;
constexpr int player_games_max = 1000;

namespace status {
constexpr int ok = 200;
constexpr int created = 201;
constexpr int bad_request = 400;
constexpr int unauthorized = 401;
constexpr int forbidden = 403;
constexpr int not_found = 404;
constexpr int conflict = 409;
constexpr int too_large = 413;
constexpr int unprocessable = 422;
constexpr int too_many = 429;
constexpr int internal = 500;
constexpr int unavailable = 503;
}  // namespace status

// The refusal, and the connection ended after it: the rest of the body is left unread, so
// the connection cannot carry another request. httplib ends a connection whose answer's
// content fails to come, so the content comes whole and then says it failed.
void refuse_and_close(httplib::Response& res, int code, const std::string& sentence) {
  res.status = code;
  res.set_header("Connection", "close");
  // httplib asks for the content after this function has returned, so the text lives in a shared
  // pointer that the provider holds.
  const auto body = std::make_shared<std::string>(
      json{{"error", sentence}}.dump(-1, ' ', false, json::error_handler_t::replace));
  res.set_content_provider(body->size(), "application/json",
                           [body](size_t offset, size_t length, httplib::DataSink& sink) {
                             sink.write(body->data() + offset, length);
                             return false;
                           });
}

// The -1 asks for compact JSON on one line. Without the replace handler, dump would throw on bytes
// that are not UTF-8.
void answer(httplib::Response& res, int code, const json& body) {
  res.status = code;
  // A name from a path may be any bytes: what is no UTF-8 shows as U+FFFD.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void refuse(httplib::Response& res, int code, const std::string& sentence) {
  answer(res, code, json{{"error", sentence}});
}

std::string identity_hash(const std::vector<uint8_t>& identity) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(identity.data(), identity.size(), digest);
  return token_hex(digest, SHA256_DIGEST_LENGTH);
}

// A whole decimal number from 1 to max, or nothing.
std::optional<int64_t> positive_number(const std::string& text, int64_t max) {
  // Eighteen digits stay below the largest int64_t, about 9.2 times 10 to the 18th, so the sum
  // below cannot overflow whatever max is.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    // Signs, spaces and points are refused along with letters. "250" grows as 2, 25, 250; "007"
    // passes as 7, while "0" fails the range check below.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > max) return std::nullopt;
  return value;
}

// ?limit=N between 1 and max; the default when absent.
std::optional<int> limit_of(const httplib::Request& req, int fallback, int max) {
  if (!req.has_param("limit")) return fallback;
  const std::optional<int64_t> limit = positive_number(req.get_param_value("limit"), max);
  // A limit that is present but wrong is not brought into range: with a max of 100, both 0 and 101
  // give nothing, and the caller answers 400.
  if (!limit) return std::nullopt;
  return static_cast<int>(*limit);
}

// What Content-Length says, 0 when it is absent (httplib refuses a malformed one).
uint64_t announced_bytes(const httplib::Request& req) {
  const std::string length = req.get_header_value("Content-Length");
  return length.empty() ? 0 : std::strtoull(length.c_str(), nullptr, 10);
}

json figures_json(const GameFigures& game) {
  return json{{"id", game.id},
              {"name", game.name},
              {"board", game.board},
              {"level", game.level},
              {"score", game.score},
              {"turns", game.turns},
              {"submitted", calendar_moment_text(game.submitted_s)}};
}

// One object serves all requests, and httplib calls its handlers from several threads, so anything
// added here must bear calls that overlap. The store is held by reference and must outlive it.
class Api {
 public:
  // Members are set up in the order of their declaration, so settings_ has to stay declared before
  // the two limits that read it.
  Api(Store& store, ApiSettings settings)
      : store_(store),
        settings_(std::move(settings)),
        per_token_(settings_.games_per_minute),
        per_address_(settings_.games_per_minute * addresses_allowance) {}

  void add_player(const httplib::Request& req, httplib::Response& res) {
    // The false makes the parser return a discarded value for broken JSON, where it would
    // otherwise throw and end in a 500.
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("name") ||
        !body["name"].is_string()) {
      return refuse(res, status::bad_request, "The body must be JSON: {\"name\": \"...\"}.");
    }
    const std::string name = body["name"].get<std::string>();
    // The key, not the name as typed, is what player_games looks players up by later.
    const std::optional<std::string> key = player_name_key(name);
    if (!key) {
      return refuse(res, status::bad_request,
                    "A name is 1 to 30 characters that the hall of fame shows, not only spaces.");
    }
    // The store is given only the token's hash, so this answer is the one place where the player
    // gets to see the token itself.
    const std::string token = token_new();
    if (!store_.add_player(name, *key, token_hash(token))) {
      return refuse(res, status::conflict, "The name " + name + " is taken.");
    }
    answer(res, status::created, json{{"name", name}, {"token", token}});
  }

  void add_game(const httplib::Request& req, httplib::Response& res,
                const httplib::ContentReader& content_reader) {
    // One reading of the clock serves both limits, the judging and the stored time, so they cannot
    // disagree about a game sent just as a board closes.
    const int64_t now_ms = settings_.now_ms();
    // The checks that need no body come first: address, announced size, player, the player's own
    // limit. The allowance is taken before the body is read, so a game that is refused later has
    // still used up part of it.
    if (const int64_t wait_s = per_address_.take(req.remote_addr, now_ms); wait_s > 0) {
      return too_many(res, wait_s, "Too many games from this address in a minute.");
    }
    if (announced_bytes(req) > api_body_max_bytes) return too_large(res);
    const std::optional<StoredPlayer> player = player_of(req);
    if (!player) {
      res.set_header("WWW-Authenticate", "Bearer");
      return refuse(res, status::unauthorized,
                    "The request needs the header Authorization: Bearer TOKEN of a player.");
    }
    // Counted by the player's id, since the token is known only through its hash.
    if (const int64_t wait_s = per_token_.take(std::to_string(player->id), now_ms); wait_s > 0) {
      return too_many(res, wait_s, "Too many games from this player in a minute.");
    }
    std::vector<uint8_t> bytes;
    // A steady clock, because a change of the system's time must not shorten or stretch the
    // deadline. It is checked as each piece of the body arrives.
    const auto read_start = std::chrono::steady_clock::now();
    bool over = false;
    bool late = false;
    content_reader([&](const char* data, size_t length) {
      // The assignment is meant: it notes the reason and, negated, returns false, which stops the
      // reading. The size is tested before the bytes are added, so the buffer stays within the
      // limit even when no Content-Length was sent.
      if (bytes.size() + length > api_body_max_bytes) return !(over = true);
      if (std::chrono::steady_clock::now() - read_start >
          std::chrono::milliseconds(api_body_deadline_ms)) {
        return !(late = true);
      }
      bytes.insert(bytes.end(), data, data + length);
      return true;
    });
    if (over) return too_large(res);
    if (late) return refuse_and_close(res, status::bad_request, "The body came too slowly.");
    // With no Content-Length the announced size is 0, so this can only catch a body shorter than
    // what it promised.
    if (bytes.size() < announced_bytes(req)) {
      return refuse_and_close(res, status::bad_request, "The body ended before its length.");
    }
    const SubmissionVerdict verdict = submission_judge(bytes, now_ms / 1000);
    if (!verdict.accepted) return refuse(res, status::unprocessable, verdict.problem);
    // The level, score and turns that are stored come from the verdict, not from separate fields
    // of the request.
    store_game(res, *player, verdict.game, std::move(bytes), now_ms / 1000);
  }

  void board(const httplib::Request& req, httplib::Response& res) {
    const std::optional<int> limit = limit_of(req, board_limit_default, board_limit_max);
    if (!limit) return refuse(res, status::bad_request, "The limit is a number from 1 to 100.");
    const std::string asked = req.matches[1];
    const int64_t now_s = settings_.now_ms() / 1000;
    json body;
    // The free board has no closing time, so it takes games and shows replays at all times.
    if (asked == free_board) {
      body = json{{"board", free_board}, {"open", true}, {"replays", true}};
    } else {
      const std::optional<int64_t> day =
          asked == "today" ? calendar_day_of(now_s) : calendar_day_from_text(asked);
      if (!day) {
        return refuse(res, status::bad_request, "A board is a date YYYY-MM-DD, today or free.");
      }
      // The closing second itself already counts as closed, as it does in replay_shown.
      const bool closed = now_s >= submission_board_closes_at(*day);
      // A past day stays open until its closing time. A day still to come is neither open nor
      // closed, so it has open and replays both false. "today" is answered with its date.
      body = json{{"board", calendar_date_text(*day)},
                  {"open", !closed && *day <= calendar_day_of(now_s)},
                  {"replays", closed},
                  {"closes", calendar_moment_text(submission_board_closes_at(*day))}};
    }
    json rows = json::array();
    for (const BoardRow& row : store_.board(body["board"].get<std::string>(), *limit)) {
      rows.push_back(json{{"rank", row.rank},
                          {"name", row.name},
                          {"level", row.level},
                          {"score", row.score},
                          {"turns", row.turns},
                          {"id", row.id}});
    }
    body["rows"] = std::move(rows);
    answer(res, status::ok, body);
  }

  void player_games(const httplib::Request& req, httplib::Response& res) {
    const std::optional<int> limit = limit_of(req, player_games_default, player_games_max);
    if (!limit) return refuse(res, status::bad_request, "The limit is a number from 1 to 1000.");
    const std::string name = req.matches[1];
    const std::optional<std::string> key = player_name_key(name);
    // A name that can have no key gets the same 404 as one that nobody bears, without asking the
    // store.
    const std::optional<PlayerGames> found = key ? store_.player_games(*key, *limit) : std::nullopt;
    if (!found) return refuse(res, status::not_found, "No player is called " + name + ".");
    json list = json::array();
    for (const GameFigures& game : found->games) list.push_back(figures_json(game));
    // The name in the answer is the store's, not the one in the path.
    answer(res, status::ok, json{{"name", found->name}, {"games", std::move(list)}});
  }

  void game(const httplib::Request& req, httplib::Response& res) {
    const std::optional<GameFigures> game = game_asked(req, res);
    // An empty result means that game_asked has already written the refusal, so there is nothing
    // more to send.
    if (!game) return;
    json body = figures_json(*game);
    body["replay"] = replay_shown(*game);
    answer(res, status::ok, body);
  }

  void replay(const httplib::Request& req, httplib::Response& res) {
    const std::optional<GameFigures> game = game_asked(req, res);
    if (!game) return;
    if (!replay_shown(*game)) {
      const int64_t day = *calendar_day_from_text(game->board);
      return refuse(res, status::forbidden,
                    "The board of " + game->board + " shows its replays once it closes, at " +
                        calendar_moment_text(submission_board_closes_at(day)) + ".");
    }
    const std::optional<std::vector<uint8_t>> bytes = store_.replay(game->id);
    // The replay is fetched separately from the game's figures, so it can be missing even though
    // the game was found.
    if (!bytes) return refuse(res, status::not_found, "No such game.");
    res.status = status::ok;
    res.set_content(std::string(bytes->begin(), bytes->end()), "application/octet-stream");
  }

  void health(httplib::Response& res) {
    // A StoreFailure thrown here becomes a 503 in the exception handler, so "ok" is sent only
    // after the check has returned.
    store_.check();
    answer(res, status::ok, json{{"status", "ok"}, {"version", SKRANDEL_VERSION}});
  }

 private:
  void too_many(httplib::Response& res, int64_t wait_s, const std::string& sentence) {
    // Retry-After is counted in whole seconds, the unit in which the limits give the wait.
    res.set_header("Retry-After", std::to_string(wait_s));
    refuse(res, status::too_many, sentence);
  }

  // The rest of the body is not read, so the connection cannot carry another request.
  void too_large(httplib::Response& res) {
    refuse_and_close(res, status::too_large, "A replay is at most 1 MiB.");
  }

  std::optional<StoredPlayer> player_of(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    // The header must be longer than the scheme, so "Bearer " with nothing after it is refused
    // without a look into the store.
    if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0) {
      return std::nullopt;
    }
    return store_.player_by_token(token_hash(header.substr(scheme.size())));
  }

  void store_game(httplib::Response& res, const StoredPlayer& player, const SubmittedGame& game,
                  std::vector<uint8_t> bytes, int64_t now_s) {
    NewGame added_game;
    added_game.player_id = player.id;
    added_game.board = game.board;
    added_game.level = game.result.level;
    added_game.score = game.result.score;
    added_game.turns = game.result.turns;
    added_game.seed = game.seed;
    added_game.started_s = game.started_s;
    added_game.submitted_s = now_s;
    added_game.identity_hash = identity_hash(game.identity);
    // bytes is moved, not copied, as a replay may be as large as the body limit; it is empty from
    // here on.
    added_game.replay = std::move(bytes);
    const AddedGame added = store_.add_game(added_game);
    if (added.how == GameAdded::copy) {
      return refuse(res, status::conflict, "The same game is on the boards under another name.");
    }
    // Answers 201 for a game that was added and 200 for any other outcome but a copy, with the
    // same fields in both cases.
    answer(res, added.how == GameAdded::created ? status::created : status::ok,
           json{{"id", added.id},
                {"board", game.board},
                {"level", game.result.level},
                {"score", game.result.score},
                {"turns", game.result.turns},
                {"rank", added.rank}});
  }

  std::optional<GameFigures> game_asked(const httplib::Request& req, httplib::Response& res) {
    // The largest int64_t divided by ten is 922337203685477580, which has 18 digits and so fits
    // the length that positive_number accepts.
    const std::optional<int64_t> id =
        positive_number(req.matches[1], std::numeric_limits<int64_t>::max() / 10);
    if (!id) {
      refuse(res, status::bad_request, "A game's id is a whole number.");
      return std::nullopt;
    }
    std::optional<GameFigures> game = store_.game(*id);
    if (!game) refuse(res, status::not_found, "No such game.");
    return game;
  }

  // A board of the day's replays show once it has closed, so nobody copies a game while the
  // board still takes games.
  bool replay_shown(const GameFigures& game) const {
    // Replays on the free board show at once. A board whose name is no date shows none.
    if (game.board == free_board) return true;
    const std::optional<int64_t> day = calendar_day_from_text(game.board);
    return day && settings_.now_ms() / 1000 >= submission_board_closes_at(*day);
  }

  Store& store_;
  ApiSettings settings_;
  RateLimit per_token_;
  RateLimit per_address_;
};

// The path is written without its query, and no headers are, so a player's token does not reach
// the log.
void log_request(const httplib::Request& req, const httplib::Response& res) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const int64_t now_s = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  std::fprintf(stderr, "%s %s %s %s %d %zu\n", calendar_moment_text(now_s).c_str(),
               req.remote_addr.c_str(), req.method.c_str(), req.path.c_str(), res.status,
               res.body.size());
}

}  // namespace

void api_install(httplib::Server& server, Store& store, ApiSettings settings) {
  // Each handler holds a share of the Api, which keeps it alive as long as the server keeps the
  // handlers.
  auto api = std::make_shared<Api>(store, std::move(settings));
  server.Post("/api/v1/players", [api](const httplib::Request& req, httplib::Response& res) {
    api->add_player(req, res);
  });
  server.Post("/api/v1/games", [api](const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& content_reader) {
    api->add_game(req, res, content_reader);
  });
  server.Get("/api/v1/boards/([^/]+)",
             [api](const httplib::Request& req, httplib::Response& res) { api->board(req, res); });
  // Unlike the other routes this takes the whole rest of the path, so a name with a slash in it
  // can still be asked for.
  server.Get("/api/v1/players/(.+)", [api](const httplib::Request& req, httplib::Response& res) {
    api->player_games(req, res);
  });
  server.Get("/api/v1/games/([^/]+)",
             [api](const httplib::Request& req, httplib::Response& res) { api->game(req, res); });
  // httplib matches the whole path, and an id cannot contain a slash, so this route and the one
  // above never take each other's requests.
  server.Get("/api/v1/games/([^/]+)/replay",
             [api](const httplib::Request& req, httplib::Response& res) { api->replay(req, res); });
  server.Get("/api/v1/health",
             [api](const httplib::Request&, httplib::Response& res) { api->health(res); });
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr failure) {
        // The exception is thrown again to sort it by type. Its own text goes to stderr only; the
        // client gets a general sentence.
        try {
          std::rethrow_exception(failure);
        } catch (const StoreFailure& store_failure) {
          std::fprintf(stderr, "skrandel-server: %s\n", store_failure.what());
          refuse(res, status::unavailable, "The board's database does not answer; try later.");
        } catch (const std::exception& caught) {
          std::fprintf(stderr, "skrandel-server: %s\n", caught.what());
          refuse(res, status::internal, "The server failed to answer.");
        }
      });
  // httplib calls this for statuses of 400 and above, including its own refusals, such as an
  // unknown path. An answer that refuse has already filled is left as it is.
  server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == status::not_found) {
      refuse(res, status::not_found, "No such thing here: " + req.path + ".");
    } else if (res.status == status::too_large) {
      refuse_and_close(res, status::too_large, "A request's body is at most 1 MiB.");
    } else {
      refuse(res, res.status, "The request is malformed.");
    }
  });
  // Before httplib reads a body: one announced too large is refused unread.
  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    // A request without Content-Length counts as 0 and passes here; add_game measures what really
    // arrives. Handled ends the matter before a route is looked up.
    if (announced_bytes(req) <= api_body_max_bytes)
      return httplib::Server::HandlerResponse::Unhandled;
    refuse_and_close(res, status::too_large, "A request's body is at most 1 MiB.");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.set_logger(log_request);
}
