// Sending games: the name registered once and its token kept, the waiting marks kept until
// the server took the game, and the files beside the hall of fame made with care.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fake_transport.h"
#include "online/board_client.h"
#include "online/player_tokens.h"
#include "online/waiting_games.h"

namespace {

namespace fs = std::filesystem;

// No connection is made to this address, since the fake transport answers. It serves as the start
// of each URL and as the key the token is stored under.
constexpr const char* server = "http://127.0.0.1:9";
// The submission's id is the number 7 here, and the first test reads it back as the text "7".
const std::string accepted = R"({"id":7,"board":"2027-01-04","level":2,"score":150,"turns":30})";

// Each test works in a temporary folder of its own, with the replays one level down and the token
// file beside them. The token file's path is worked out but the file is not created, so a test
// starts with no name registered.
class BoardClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/skrandel-online-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder = dir;
    replays = folder + "/replays";
    fs::create_directory(replays);
    tokens = online_token_file_path(folder);
    // The fake is one global shared by the tests: a fresh one drops the requests recorded and the
    // answers left over by the test before.
    fake = FakeTransport{};
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string replay(const std::string& name, const std::string& bytes = "a replay") {
    const std::string path = replays + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A file that cannot be opened reads as "", the same as an empty one.
  std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string folder, replays, tokens;
};

TEST_F(BoardClient, TheNameIsRegisteredOnFirstUseAndItsTokenKeptPrivate) {
  // Three answers for two games: one for the registration, two for the submissions. A second
  // registration would show as a fourth request.
  fake.answers = {answer_of(201, R"({"name":"Ann","token":"T1"})"), answer_of(201, accepted),
                  answer_of(201, accepted)};
  const SentGame first = online_send_game(server, tokens, "Ann", {1, 2, 3});
  EXPECT_EQ(first.reply.verdict, ServerVerdict::done) << first.reply.problem;
  EXPECT_EQ(first.submission.id, "7");
  // Names are the server's without regard to case: "ann" is the same player.
  const SentGame second = online_send_game(server, tokens, "ann", {4, 5});
  EXPECT_EQ(second.reply.verdict, ServerVerdict::done);

  ASSERT_EQ(fake.sent.size(), 3u);
  EXPECT_EQ(fake.sent[0].url, std::string(server) + "/api/v1/players");
  EXPECT_EQ(fake.sent[1].authorization, "Bearer T1");
  EXPECT_EQ(fake.sent[1].body, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(fake.sent[2].authorization, "Bearer T1");
  // One line of server, name and token with tabs between. The name stands as first given, and
  // sending as "ann" added no line.
  EXPECT_EQ(text_of(tokens), std::string(server) + "\tAnn\tT1\n");
  struct stat info {};
  // lstat looks at the path itself, so a link here would show its own mode and not its target's.
  // The mask leaves the permission bits: read and write for the owner alone.
  ASSERT_EQ(lstat(tokens.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(BoardClient, TokensAreKeptForEachServerAndNameAndTheFileOnlyGrows) {
  std::string problem, token;
  ASSERT_TRUE(online_keep_token(tokens, "http://a", "Ann", "TA", problem)) << problem;
  ASSERT_TRUE(online_keep_token(tokens, "http://b", "Ann", "TB", problem)) << problem;
  ASSERT_TRUE(online_keep_token(tokens, "http://a", "Bob", "TC", problem)) << problem;
  ASSERT_TRUE(online_keep_token(tokens, "http://a", "ANN", "other", problem)) << problem;  // kept
  EXPECT_EQ(text_of(tokens), "http://a\tAnn\tTA\nhttp://b\tAnn\tTB\nhttp://a\tBob\tTC\n");
  ASSERT_TRUE(online_find_token(tokens, "http://b", "ann", token, problem));
  EXPECT_EQ(token, "TB");
  // Having no token is not a failure: the call returns true with an empty token, and the caller
  // has to look at both.
  ASSERT_TRUE(online_find_token(tokens, "http://c", "Ann", token, problem));
  EXPECT_EQ(token, "");

  // A damaged line is passed over, and a line added after a last line without its end.
  std::ofstream(tokens, std::ios::app) << "junk without tabs\nhttp://a\tCid";
  ASSERT_TRUE(online_keep_token(tokens, "http://a", "Dee", "TD", problem)) << problem;
  ASSERT_TRUE(online_find_token(tokens, "http://a", "Dee", token, problem));
  EXPECT_EQ(token, "TD");
  // Cid's line has a server and a name but no token field, so it counts as no token kept rather
  // than as an error.
  ASSERT_TRUE(online_find_token(tokens, "http://a", "Cid", token, problem));
  EXPECT_EQ(token, "");
}

TEST_F(BoardClient, ALinkInPlaceOfTheTokenFileIsNeitherFollowedNorWritten) {
  const std::string elsewhere = folder + "/elsewhere";
  // The target holds a well-formed line for Ann, so following the link would show as the token
  // STOLEN.
  std::ofstream(elsewhere) << "http://a\tAnn\tSTOLEN\n";
  ASSERT_EQ(symlink(elsewhere.c_str(), tokens.c_str()), 0);
  std::string problem, token;
  EXPECT_FALSE(online_find_token(tokens, "http://a", "Ann", token, problem));
  EXPECT_EQ(token, "");
  EXPECT_FALSE(problem.empty());
  // Bob is not in the target, so a write through the link would add a line there; the comparison
  // below shows the target unchanged.
  EXPECT_FALSE(online_keep_token(tokens, "http://a", "Bob", "T", problem));
  EXPECT_EQ(text_of(elsewhere), "http://a\tAnn\tSTOLEN\n");

  // Sending then stops before the network: the game waits.
  fake.answers = {answer_of(201, accepted)};
  // An answer stands ready in the fake, so try_later cannot come from a server that failed to
  // answer.
  EXPECT_EQ(online_send_game("http://a", tokens, "Ann", {1}).reply.verdict,
            ServerVerdict::try_later);
  EXPECT_TRUE(fake.sent.empty());
}

TEST_F(BoardClient, ATakenNameKeepsTheGameWaitingAndNoTokenIsKept) {
  const std::string game = replay("2027-01-04_100000_L1_S10.skr");
  std::string problem;
  ASSERT_TRUE(online_mark_waiting(game, "Ann", problem)) << problem;
  // With no token kept for Ann, the first request is the registration, so this 409 answers that
  // and the game itself is never sent.
  fake.answers = {answer_of(409, R"({"error":"That name is taken."})")};
  const SentGame sent = online_send_waiting_game(server, tokens, {game, "Ann"});
  EXPECT_EQ(sent.reply.verdict, ServerVerdict::name_taken);
  EXPECT_NE(sent.reply.problem.find("another player's"), std::string::npos) << sent.reply.problem;
  // The mark is a file named after the replay with the suffix added. It has to outlive the
  // refusal, or the game would be forgotten.
  EXPECT_TRUE(fs::exists(game + waiting_suffix));
  EXPECT_FALSE(fs::exists(tokens));
}

TEST_F(BoardClient, WaitingGamesGoOldestFirstAndEachOnlyOnce) {
  // The names begin with date and time, so their order is the order of play. The games are marked
  // as newer, refused, older, so sending in marking order would fail the checks below.
  const std::string older = replay("2027-01-03_230000_L1_S10.skr", "older");
  const std::string newer = replay("2027-01-04_080000_L2_S90.skr", "newer");
  const std::string refused = replay("2027-01-04_090000_L1_S5.skr", "forged");
  replay("2027-01-04_100000_L1_S5.skr", "never marked");
  std::string problem;
  for (const std::string& game : {newer, refused, older}) {
    ASSERT_TRUE(online_mark_waiting(game, "Bob", problem)) << problem;
  }
  // The second mark reports success but changes nothing. Only Bob has a token, so had the name
  // been replaced, the first request would be a registration and not "older" sent with Bearer TB.
  ASSERT_TRUE(online_mark_waiting(older, "Someone else", problem));  // marked once: the first name
  ASSERT_TRUE(online_keep_token(tokens, server, "Bob", "TB", problem));
  // The answers go out in sending order: 201 for older, 200 for newer, 422 for refused. Both 201
  // and 200 count as taken, so the call returns 2 although three requests went out.
  fake.answers = {answer_of(201, accepted), answer_of(200, accepted),
                  answer_of(422, R"({"error":"It does not play back."})")};
  EXPECT_EQ(online_send_waiting_games(server, tokens, replays), 2);
  ASSERT_EQ(fake.sent.size(), 3u);
  EXPECT_EQ(std::string(fake.sent[0].body.begin(), fake.sent[0].body.end()), "older");
  EXPECT_EQ(std::string(fake.sent[1].body.begin(), fake.sent[1].body.end()), "newer");
  EXPECT_EQ(fake.sent[0].authorization, "Bearer TB");
  // Taken or refused for good: nothing is left to send.
  std::vector<std::string> problems;
  EXPECT_TRUE(online_waiting_games(replays, problems).empty());
  EXPECT_EQ(online_send_waiting_games(server, tokens, replays), 0);
  EXPECT_EQ(fake.sent.size(), 3u);
}

TEST_F(BoardClient, ADeadServerCostsOneTryAndEveryGameWaits) {
  std::string problem;
  // Bob's token is in place, so the single request counted below is a game and not a registration.
  // With no answers scripted, that exchange fails and the second game is not tried.
  ASSERT_TRUE(online_keep_token(tokens, server, "Bob", "TB", problem));
  for (const char* name : {"2027-01-04_080000_L1_S1.skr", "2027-01-04_090000_L1_S1.skr"}) {
    ASSERT_TRUE(online_mark_waiting(replay(name), "Bob", problem));
  }
  EXPECT_EQ(online_send_waiting_games(server, tokens, replays), 0);
  EXPECT_EQ(fake.sent.size(), 1u);
  std::vector<std::string> problems;
  EXPECT_EQ(online_waiting_games(replays, problems).size(), 2u);
}

// A game that scored is finished as _unsaved and renamed once the hall of fame counts it (or
// back again): its mark follows it under either name.
TEST_F(BoardClient, AMarkFollowsAReplayThatTheHallOfFameCountsAndRenames) {
  const std::string unsaved = replay("2027-01-04_080000-ab12_L1_S40_unsaved.skr", "scored");
  const std::string saved = replays + "/2027-01-04_080000-ab12_L1_S40.skr";
  std::string problem;
  ASSERT_TRUE(online_mark_waiting(unsaved, "Bob", problem)) << problem;
  // The mark is made under the name without _unsaved from the start, so renaming the replay leaves
  // the mark valid.
  EXPECT_TRUE(fs::exists(saved + waiting_suffix));
  EXPECT_EQ(online_waiting_replay_now(unsaved), unsaved);
  fs::rename(unsaved, saved);  // counted
  // Asked with the old name, the lookup gives the path the replay has at this moment. Callers may
  // therefore hold on to a path from before the renaming.
  EXPECT_EQ(online_waiting_replay_now(unsaved), saved);
  std::vector<std::string> problems;
  const std::vector<WaitingGame> games = online_waiting_games(replays, problems);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].replay_path, saved);
  EXPECT_TRUE(problems.empty());

  ASSERT_TRUE(online_keep_token(tokens, server, "Bob", "TB", problem));
  fake.answers = {answer_of(201, accepted)};
  // Sent under the name it was marked with, from the file it has now.
  EXPECT_EQ(online_send_waiting_game(server, tokens, {unsaved, "Bob"}).reply.verdict,
            ServerVerdict::done);
  ASSERT_EQ(fake.sent.size(), 1u);
  EXPECT_EQ(std::string(fake.sent[0].body.begin(), fake.sent[0].body.end()), "scored");
  EXPECT_FALSE(fs::exists(saved + waiting_suffix));
}

TEST_F(BoardClient, AMarkWhoseReplayIsGoneIsToldAndRemoved) {
  std::string problem;
  const std::string game = replays + "/2027-01-01_000000_L1_S1.skr";
  // Marking does not need the replay to exist, which lets the test make a mark without its game.
  ASSERT_TRUE(online_mark_waiting(game, "Bob", problem));
  std::vector<std::string> problems;
  EXPECT_TRUE(online_waiting_games(replays, problems).empty());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("gone"), std::string::npos) << problems[0];
  EXPECT_FALSE(fs::exists(game + waiting_suffix));
}

TEST_F(BoardClient, ALinkedReplayOrMarkIsNotRead) {
  const std::string secret = folder + "/secret";
  std::ofstream(secret) << "not a game";
  const std::string game = replays + "/2027-01-04_080000_L1_S1.skr";
  ASSERT_EQ(symlink(secret.c_str(), game.c_str()), 0);
  std::string problem;
  // Marking succeeds beside a linked replay; it is the sending that refuses to read through the
  // link, before any request goes out.
  ASSERT_TRUE(online_mark_waiting(game, "Bob", problem));
  ASSERT_TRUE(online_keep_token(tokens, server, "Bob", "TB", problem));
  EXPECT_EQ(online_send_waiting_game(server, tokens, {game, "Bob"}).reply.verdict,
            ServerVerdict::try_later);
  EXPECT_TRUE(fake.sent.empty());

  const std::string linked_mark = replay("2027-01-04_090000_L1_S1.skr") + waiting_suffix;
  ASSERT_EQ(symlink(secret.c_str(), linked_mark.c_str()), 0);
  std::vector<std::string> problems;
  // Whether the linked mark is listed at all is left open; what is ruled out is a name read
  // through the link.
  for (const WaitingGame& waiting : online_waiting_games(replays, problems)) {
    EXPECT_NE(waiting.name, "not a game");
  }
}

}  // namespace
