// The API over each store: names, submissions, ranks, retries and copies, every refusal, and
// boards that open and close by the server's clock.
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace {

using nlohmann::json;

// The iterator pair keeps the full length, so a zero byte in a replay does not end the string when
// it is sent as a body or compared with an answer's bytes.
std::string text_of(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The same game with its score changed and its checksum mended.
std::vector<uint8_t> with_score(const std::vector<uint8_t>& bytes, int score) {
  // Only the claimed score differs. The items still play to the old one, so the file is well
  // formed but disagrees with its own game.
  Replay replay = decoded(bytes);
  replay.result.score = score;
  return replay_encode(replay);
}

// The same game stopped before its last command, with the figures it had then: cut short.
std::vector<uint8_t> cut_short(const std::vector<uint8_t>& bytes) {
  // The game needs at least one item, or pop_back has nothing to take. Playing back replaces the
  // whole result, and the second play-back proves that the shortened file agrees with itself. A
  // refusal is then for the early end and not for wrong figures.
  Replay replay = decoded(bytes);
  replay.items.pop_back();
  replay.result.end = ReplayEnd::CutShort;
  replay.result = replay_play_back(replay).result;
  EXPECT_TRUE(replay_play_back(replay).ok);
  return replay_encode(replay);
}

// One more Up is added behind the command that ended the game, while the result stays as it was,
// so the figures are right but the items run on too long.
std::vector<uint8_t> with_commands_after_the_end(const std::vector<uint8_t>& bytes) {
  Replay replay = decoded(bytes);
  replay.items.push_back(ReplayItem{false, TurnCommand::Up, false, 0});
  return replay_encode(replay);
}

// Seed, items and result stay as they were. With a start on the same date this is still the same
// game. With a start on another date, the seed no longer fits the date.
std::vector<uint8_t> started_at(const std::vector<uint8_t>& bytes, int64_t started_s) {
  Replay replay = decoded(bytes);
  replay.started_s = started_s;
  return replay_encode(replay);
}

class Api : public ServerTest {};

TEST_P(Api, RegistersNamesByTheHallOfFamesRulesAndRefusesATakenOneInAnyCase) {
  start_server();
  const Answer first = register_name("Ann");
  ASSERT_EQ(first.status, 201) << first.bytes;
  EXPECT_EQ(first.body["name"], "Ann");
  // regex_match must cover the whole string, so the token is exactly 64 lower-case hex digits and
  // a longer one fails.
  EXPECT_TRUE(std::regex_match(first.body["token"].get<std::string>(), std::regex("[0-9a-f]{64}")));
  // Asking for this token also registers "Zoë Ünal", which the taken names and the lookup further
  // down depend on.
  EXPECT_NE(token_for("Zoë Ünal"), first.body["token"]);
  // Thirty characters is the longest name taken; the list of bad names holds one of 31.
  EXPECT_EQ(register_name(std::string(30, 'x')).status, 201);
  // Case is folded beyond ASCII: "ZOë üNAL" collides with "Zoë Ünal" because ü and Ü count as one
  // letter.
  for (const char* taken : {"Ann", "ann", "ANN", "zoë ünal", "ZOë üNAL", "Zoë Ünal"}) {
    const Answer again = register_name(taken);
    EXPECT_EQ(again.status, 409) << taken;
    EXPECT_TRUE(again.body.contains("error")) << taken;
  }
  for (const std::string& bad :
       {std::string(), std::string(31, 'x'), std::string("   "), std::string("tab\\there"),
        std::string("del\\u007f"), std::string("ZOË"), std::string("\xff\xfe"), std::string("\xc3"),
        std::string("snow\xe2\x98\x83man"), std::string("nul\\u0000x")}) {
    // The body is joined by hand because the JSON library refuses to write invalid UTF-8 such as
    // \xff\xfe. The doubled backslashes reach the server as JSON escapes, so the tab, DEL and NUL
    // appear only once it has parsed the body.
    const Answer refused = request("POST", "/api/v1/players", "{\"name\": \"" + bad + "\"}");
    EXPECT_EQ(refused.status, 400) << bad;
    EXPECT_TRUE(refused.body.contains("error")) << bad;
  }
  // A player is found by the name in any case, and shown as registered.
  const Answer found = get("/api/v1/players/zo%C3%AB%20%C3%BCNAL");
  // The path decodes to "zoë üNAL", so both the percent-encoding and the folding of Ü have to work
  // for the player to be found.
  EXPECT_EQ(found.status, 200) << found.bytes;
  EXPECT_EQ(found.body["name"], "Zoë Ünal");
  EXPECT_TRUE(found.body["games"].empty());
  for (const char* malformed : {"", "{", "[]", "{\"name\": 7}", "{\"nom\": \"Ann\"}"}) {
    EXPECT_EQ(request("POST", "/api/v1/players", malformed).status, 400) << malformed;
  }
}

TEST_P(Api, RanksEachPlayersBestGameAndAnswersARetryWithTheSameId) {
  start_server();
  const int64_t day = today();
  const std::string ann = token_for("Ann"), bob = token_for("Bob"), cy = token_for("Cy");
  // One submission as the test knows it. The id stays 0 until the server's answer gives it, and
  // the ranking below needs it for the last tie-break.
  struct Sent {
    std::string token;
    std::string name;
    std::vector<uint8_t> bytes;
    ReplayResult result;
    int64_t id = 0;
  };
  std::vector<Sent> sent;
  // Picked by choices % 3, so game 1 is Bob's, game 2 Cy's and game 3 Ann's. Nine games give each
  // player three, and the first one sent is Bob's.
  const std::pair<std::string, std::string> players[] = {{ann, "Ann"}, {bob, "Bob"}, {cy, "Cy"}};
  for (uint32_t choices = 1; choices <= 9; ++choices) {
    const auto& [token, name] = players[choices % 3];
    const std::vector<uint8_t> bytes =
        daily_game(day, choices, 40 + 15 * static_cast<int>(choices));
    Sent game{token, name, bytes, decoded(bytes).result};
    const Answer answer = submit(token, bytes);
    // The test stops here on a refusal, since the id is read from this answer and the expected
    // board is built on it.
    ASSERT_EQ(answer.status, 201) << answer.bytes;
    EXPECT_EQ(answer.body["board"], calendar_date_text(day));
    EXPECT_EQ(answer.body["level"], game.result.level);
    EXPECT_EQ(answer.body["score"], game.result.score);
    EXPECT_EQ(answer.body["turns"], game.result.turns);
    // The exact rank depends on the games sent so far, so only its lower bound is checked here;
    // the finished board is compared row by row below.
    EXPECT_GE(answer.body["rank"].get<int>(), 1);
    game.id = answer.body["id"];
    sent.push_back(game);
  }
  // The expected board: each player's best, by score, level, fewer turns, earlier id.
  auto better = [](const Sent& a, const Sent& b) {
    // Negating score and level makes a smaller tuple the better game: a score of 300 becomes -300
    // and sorts before -200. Ids differ between games, so no two of them tie.
    return std::make_tuple(-a.result.score, -a.result.level, a.result.turns, a.id) <
           std::make_tuple(-b.result.score, -b.result.level, b.result.turns, b.id);
  };
  std::vector<Sent> best;
  for (const Sent& game : sent) {
    // The list holds at most one game per name: a player's first game is added, and a later one
    // replaces it only if it is better.
    auto mine = std::find_if(best.begin(), best.end(),
                             [&](const Sent& other) { return other.name == game.name; });
    if (mine == best.end()) {
      best.push_back(game);
    } else if (better(game, *mine)) {
      *mine = game;
    }
  }
  // The same comparison picks each player's best and orders the players, so both follow one rule.
  std::sort(best.begin(), best.end(), better);
  for (const std::string& path :
       {std::string("/api/v1/boards/today"), "/api/v1/boards/" + calendar_date_text(day)}) {
    const Answer board = get(path);
    ASSERT_EQ(board.status, 200) << board.bytes;
    EXPECT_EQ(board.body["board"], calendar_date_text(day));
    EXPECT_EQ(board.body["open"], true);
    EXPECT_EQ(board.body["replays"], false);
    // The loop reads one row for each expected game, so a board of another size has to end the
    // test first.
    ASSERT_EQ(board.body["rows"].size(), best.size());
    for (size_t i = 0; i < best.size(); ++i) {
      const json& row = board.body["rows"][i];
      EXPECT_EQ(row["rank"], i + 1);
      EXPECT_EQ(row["name"], best[i].name);
      EXPECT_EQ(row["id"], best[i].id);
      EXPECT_EQ(row["score"], best[i].result.score);
      EXPECT_EQ(row["level"], best[i].result.level);
      EXPECT_EQ(row["turns"], best[i].result.turns);
    }
  }
  EXPECT_EQ(get("/api/v1/boards/today?limit=1").body["rows"].size(), 1u);

  // A retry, and the same game with another start in its header, from the same player: the
  // same id, nothing counted twice. From anyone else: a copy.
  const Sent& first = sent.front();
  for (const std::vector<uint8_t>& again :
       {first.bytes, started_at(first.bytes, day * seconds_a_day + 7200)}) {
    const Answer retry = submit(first.token, again);
    // Status 200 tells a retry from a new game, which is answered with 201. The changed header
    // start is 02:00 on the same date, and it must not make this a new game.
    EXPECT_EQ(retry.status, 200) << retry.bytes;
    EXPECT_EQ(retry.body["id"], first.id);
    EXPECT_EQ(retry.body["score"], first.result.score);
    // The sender is whichever of Ann and Bob did not play the game, so the same bytes now come
    // from a second player.
    const Answer copy = submit(first.token == ann ? bob : ann, again);
    EXPECT_EQ(copy.status, 409) << copy.bytes;
    EXPECT_TRUE(copy.body.contains("error"));
  }
  const Answer games = get("/api/v1/players/" + first.name);
  ASSERT_EQ(games.status, 200);
  // Three games were sent for this player, and the two retries must not have raised the number.
  EXPECT_EQ(games.body["games"].size(), 3u);
  EXPECT_EQ(
      get("/api/v1/players/" + std::string(1, static_cast<char>(std::tolower(first.name[0]))) +
          first.name.substr(1))
          .body["name"],
      first.name);

  const Answer figures = get("/api/v1/games/" + std::to_string(first.id));
  ASSERT_EQ(figures.status, 200);
  EXPECT_EQ(figures.body["name"], first.name);
  EXPECT_EQ(figures.body["board"], calendar_date_text(day));
  EXPECT_EQ(figures.body["replay"], false);
  // The game exists and its figures are public, so the answer is 403 and not 404: its replay is
  // withheld while the board is open.
  const Answer hidden = get("/api/v1/games/" + std::to_string(first.id) + "/replay");
  EXPECT_EQ(hidden.status, 403);
  EXPECT_TRUE(hidden.body.contains("error"));

  // A free game is tied to no date, so its replay can be fetched at once, byte for byte as it was
  // sent.
  const std::vector<uint8_t> free = free_game(4321, 5);
  const Answer on_free = submit(ann, free);
  ASSERT_EQ(on_free.status, 201) << on_free.bytes;
  EXPECT_EQ(on_free.body["board"], "free");
  EXPECT_EQ(on_free.body["rank"], 1);
  const Answer free_board = get("/api/v1/boards/free");
  ASSERT_EQ(free_board.body["rows"].size(), 1u);
  EXPECT_EQ(free_board.body["rows"][0]["name"], "Ann");
  const Answer replay = get("/api/v1/games/" + on_free.body["id"].dump() + "/replay");
  EXPECT_EQ(replay.status, 200);
  EXPECT_EQ(replay.bytes, text_of(free));
}

TEST_P(Api, RefusesEveryBadRequestWithItsCodeAndStoresNone) {
  auto& server = start_server();
  const int64_t day = today();
  const std::string ann = token_for("Ann");
  const std::vector<uint8_t> good = daily_game(day, 1);
  const std::vector<uint8_t> other_date = daily_game(day - 1, 1);
  // Built on the shortened game, so it is not over when the Exit command comes. The figures are
  // those from before the Exit, and only the end is changed to Left.
  const std::vector<uint8_t> left = [&] {
    Replay replay = decoded(cut_short(good));
    replay.items.push_back(ReplayItem{false, TurnCommand::Exit, false, 0});
    replay.result.end = ReplayEnd::Left;
    return replay_encode(replay);
  }();
  std::vector<uint8_t> damaged = good;
  // One bit is flipped and the bytes are not encoded again, so the checksum no longer fits. An XOR
  // with a non-zero value changes the byte whatever it was.
  damaged[damaged.size() / 2] ^= 0x40;
  std::vector<uint8_t> foreign = good;
  foreign[0] = 'X';
  std::vector<uint8_t> wrong_seed_for_its_date = good;
  {
    Replay replay = decoded(good);
    // The result lies in 1 to 65535 and differs from any seed: 7 becomes 8, and 65535 wraps to 1.
    replay.seed = replay.seed % 65535 + 1;
    wrong_seed_for_its_date = replay_encode(replay);
  }
  struct Case {
    const char* what;
    std::string token;
    std::string body;
    int status;
  };
  // The two token cases carry a good replay, so nothing but the token can be at fault. The other
  // cases carry Ann's real token, so they get past the 401 and fail on the body.
  const Case cases[] = {
      {"no token", "", text_of(good), 401},
      {"a wrong token", std::string(64, 'a'), text_of(good), 401},
      {"a changed score, checksum mended", ann, text_of(with_score(good, 99999)), 422},
      {"another date's game", ann, text_of(started_at(other_date, day * seconds_a_day + 7200)),
       422},
      {"a seed that is not its date's", ann, text_of(wrong_seed_for_its_date), 422},
      {"cut short", ann, text_of(cut_short(good)), 422},
      {"left", ann, text_of(left), 422},
      {"commands after the end", ann, text_of(with_commands_after_the_end(good)), 422},
      {"a damaged byte", ann, text_of(damaged), 422},
      {"no replay at all", ann, text_of(foreign), 422},
      {"empty", ann, "", 422},
  };
  for (const Case& c : cases) {
    const Answer answer = request("POST", "/api/v1/games", c.body, c.token);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.bytes;
    // is_object comes first because looking up a key in anything but an object throws.
    EXPECT_TRUE(answer.body.is_object() && answer.body["error"].is_string()) << c.what;
  }
  // A body announced over 1 MiB is refused from its header, the connection ended with most of
  // the body never sent.
  const std::string too_large =
      raw_exchange("POST /api/v1/games HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                   ann + "\r\nContent-Length: 50000000\r\n\r\n" + std::string(4096, '\0'));
  // rfind with position 0 matches only at the very start, so this tests the prefix. The header
  // announces 50000000 bytes, but only 4096 follow.
  EXPECT_EQ(too_large.rfind("HTTP/1.1 413", 0), 0u) << too_large;
  EXPECT_NE(too_large.find("{\"error\":"), std::string::npos) << too_large;
  // Each of these is malformed in itself: a day the calendar lacks, a date before 1970, a board
  // limit outside 1 to 100, or an id that is not a plain number.
  for (const char* path : {"/api/v1/boards/2027-02-30", "/api/v1/boards/yesterday",
                           "/api/v1/boards/1969-12-31", "/api/v1/boards/today?limit=0",
                           "/api/v1/boards/today?limit=101", "/api/v1/boards/free?limit=x",
                           "/api/v1/games/abc", "/api/v1/games/-1", "/api/v1/games/1x/replay"}) {
    EXPECT_EQ(get(path).status, 400) << path;
  }
  // These are well formed but name nothing. Game 1 is among them because every submission so far
  // was refused.
  for (const char* path : {"/api/v1/games/1", "/api/v1/games/1/replay", "/api/v1/players/nobody",
                           "/api/v1/nothing", "/index.html"}) {
    const Answer answer = get(path);
    EXPECT_EQ(answer.status, 404) << path;
    EXPECT_TRUE(answer.body.contains("error")) << path;
  }
  // Nothing refused is anywhere.
  EXPECT_TRUE(get("/api/v1/boards/today").body["rows"].empty());
  // The game moved from yesterday to today carries yesterday's seed, so yesterday's board is
  // checked for it as well.
  EXPECT_TRUE(get("/api/v1/boards/" + calendar_date_text(day - 1)).body["rows"].empty());
  EXPECT_TRUE(get("/api/v1/boards/free").body["rows"].empty());
  EXPECT_TRUE(get("/api/v1/players/ann").body["games"].empty());
  // Must be 201. Had one of the altered copies been stored as this game, it would be answered as a
  // retry or a copy instead.
  EXPECT_EQ(submit(ann, good).status, 201);
  EXPECT_EQ(get("/api/v1/health").body["status"], "ok");
  // One line a request.
  EXPECT_NE(server.log().find("POST /api/v1/games 413"), std::string::npos);
  EXPECT_NE(server.log().find("POST /api/v1/games 201"), std::string::npos);
}

TEST_P(Api, LimitsGamesAMinuteByTokenAndByAddress) {
  start_server({"--rate-limit", "2"});
  const int64_t day = today();
  std::vector<std::string> tokens;
  // Eleven registrations come from the same address just before the games, and the count of 17
  // below holds only if they do not use up its allowance for games.
  for (int i = 0; i < 11; ++i) tokens.push_back(token_for("player" + std::to_string(i)));
  EXPECT_EQ(submit(tokens[0], daily_game(day, 1)).status, 201);
  EXPECT_EQ(submit(tokens[0], daily_game(day, 2)).status, 201);
  const Answer third = submit(tokens[0], daily_game(day, 3));
  EXPECT_EQ(third.status, 429);
  // stoi throws on an empty header, so these two lines also demand that the wait is given, as
  // whole seconds within the minute.
  EXPECT_GE(std::stoi(third.retry_after), 1);
  EXPECT_LE(std::stoi(third.retry_after), 60);
  // The address's 20 a minute: 2 taken, 1 refused and counted, so 17 more.
  int accepted = 0;
  // The number goes up with each submission, so every one is a different game and none is answered
  // as a retry or a copy.
  uint32_t choices = 10;
  for (int i = 1; i < 11; ++i) {
    for (int k = 0; k < 2; ++k) {
      const Answer answer = submit(tokens[static_cast<size_t>(i)], daily_game(day, choices++));
      if (answer.status == 201) ++accepted;
      if (answer.status == 429) {
        EXPECT_FALSE(answer.retry_after.empty());
      }
    }
  }
  // Twenty more are sent, two by each player in turn. Players 1 to 8 use 16 of the 17 places,
  // player 9 gets the last, and player 10 gets none.
  EXPECT_EQ(accepted, 17);
  // Player 0 and nine of the other ten.
  EXPECT_EQ(get("/api/v1/boards/today?limit=100").body["rows"].size(), 10u);
}

// The server's clock moved: a board of the day takes games until the end of the next UTC
// day, and shows their replays from then on.
TEST_P(Api, ABoardOfTheDayTakesGamesUntilTheEndOfTheNextDayAndThenShowsItsReplays) {
  // Ten days back, so that the day, its closing moment and the next day all lie in the real past.
  const int64_t day = today() - 10;
  // The offset is the wanted moment less the real time at the call, so it should be made right
  // before the server starts. Only the server is shifted; today() in the test stays real.
  const auto clock_at = [](int64_t moment_s) {
    return std::vector<std::pair<std::string, std::string>>{
        {"SKRANDEL_SERVER_CLOCK_OFFSET_S", std::to_string(moment_s - now_s())}};
  };
  // Has the seed of day - 1 but starts 30 minutes into day, which puts it in the hour after
  // midnight that still counts for day - 1.
  const std::vector<uint8_t> late_start = daily_game(day - 1, 4, 60, seconds_a_day + 1800);
  const std::vector<uint8_t> game = daily_game(day, 5);
  int64_t id = 0;
  {
    // The board of day closes at (day + 2) * seconds_a_day, two minutes after this start, so the
    // steps in this block have to be done by then.
    start_server({}, clock_at((day + 2) * seconds_a_day - 120));
    const std::string ann = token_for("Ann");
    const Answer accepted = submit(ann, game);
    ASSERT_EQ(accepted.status, 201) << accepted.bytes;
    id = accepted.body["id"];
    // Started in the first hour of the next day with the day before's seed: the day before's.
    const Answer refused = submit(ann, late_start);
    EXPECT_EQ(refused.status, 422) << refused.bytes;
    // The error has to name day - 1, which shows that the game was put on that closed board and
    // not on the open one of day.
    EXPECT_NE(refused.body["error"].get<std::string>().find(calendar_date_text(day - 1)),
              std::string::npos);
    EXPECT_EQ(get("/api/v1/games/" + std::to_string(id) + "/replay").status, 403);
    EXPECT_EQ(get("/api/v1/boards/" + calendar_date_text(day)).body["open"], true);
    // The database outlives the process. Clearing the list makes the next server the one that
    // later requests go to.
    servers().front()->stop();
    servers().clear();
  }
  // Five seconds past the closing moment, on the same database, so Ann's game and its id are still
  // there.
  start_server({}, clock_at((day + 2) * seconds_a_day + 5));
  const Answer late = submit(token_for("Bob"), daily_game(day, 6));
  EXPECT_EQ(late.status, 422) << late.bytes;
  const Answer board = get("/api/v1/boards/" + calendar_date_text(day));
  EXPECT_EQ(board.body["open"], false);
  EXPECT_EQ(board.body["replays"], true);
  // Ann's accepted game alone: neither her refused one nor Bob's late one may have left a row.
  ASSERT_EQ(board.body["rows"].size(), 1u);
  const Answer replay = get("/api/v1/games/" + std::to_string(id) + "/replay");
  EXPECT_EQ(replay.status, 200);
  EXPECT_EQ(replay.bytes, text_of(game));
  // A game started in the first hour after midnight belongs to the day before, while its board
  // is open.
  const int64_t recent = today();
  servers().front()->stop();
  servers().clear();
  start_server();
  const Answer after_midnight =
      submit(token_for("Cy"), daily_game(recent - 1, 7, 60, seconds_a_day + 1800));
  // The same kind of start as the game refused above, but yesterday's board stays open until the
  // end of today, so this one is taken.
  EXPECT_EQ(after_midnight.status, 201) << after_midnight.bytes;
  EXPECT_EQ(after_midnight.body["board"], calendar_date_text(recent - 1));
}

INSTANTIATE_TEST_SUITE_P(Stores, Api, testing::Values(Backend::sqlite, Backend::postgres),
                         backend_name);

}  // namespace
