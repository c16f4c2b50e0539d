// What the client sends the board and what it makes of each answer.
#include "online/board_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_transport.h"

namespace {

// Builds the string from the iterator pair, so a zero byte or one above 0x7F in a body survives
// instead of ending or changing the text.
std::string text_of(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Request addresses are the base with "/api/v1/..." appended. A trailing slash left on the base
// would double the one before "api", and a query in the base would swallow the appended path.
TEST(BoardApi, AddressesAreHttpOrHttpsWithAHostAndLoseTheirTrailingSlashes) {
  struct Case {
    const char* given;
    const char* base;  // nullptr: refused
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"https://board.example/", "https://board.example"},
      {"https://board.example/skrandel//", "https://board.example/skrandel"},
      {"ftp://board.example", nullptr},
      {"http://", nullptr},
      {"http:///api", nullptr},
      {"board.example", nullptr},
      {"http://board example", nullptr},
      {"http://board.example/?x=1", nullptr},
      {"http://board.example/\r\nHost: x", nullptr},
  };
  for (const Case& c : cases) {
    // Both strings are new for each address, so a problem found non-empty below was written by
    // this very call.
    std::string base, problem;
    const bool ok = online_server_address(c.given, base, problem);
    EXPECT_EQ(ok, c.base != nullptr) << c.given;
    // EXPECT_EQ does not stop the test: without the check of c.base, an address wrongly accepted
    // would go on to compare a string with nullptr.
    if (ok && c.base) {
      EXPECT_EQ(base, c.base) << c.given;
    }
    if (!ok) {
      EXPECT_FALSE(problem.empty()) << c.given;
    }
  }
}

// The day becomes part of the board's address, so "../players/x" must not pass: it would lead the
// request to another path.
TEST(BoardApi, ADayIsARealDateTodayOrFree) {
  for (const char* day : {"2027-01-04", "2024-02-29", "today", "free"}) {
    EXPECT_TRUE(online_board_day_valid(day)) << day;
  }
  // 2027 is no leap year, so 29 February fails here while 2024-02-29 passes above. Month and day
  // need both digits and the year all four, and the two words count only in lower case.
  for (const char* day : {"2027-02-29", "2027-13-01", "2027-00-10", "2027-1-04", "27-01-04",
                          "2027-01-04x", "2027/01/04", "", "Today", "../players/x"}) {
    EXPECT_FALSE(online_board_day_valid(day)) << day;
  }
}

TEST(BoardApi, RequestsFollowTheVersionedApi) {
  // The quotes inside the name must be escaped, or they would end the JSON string early; in the
  // raw literal below the backslashes are part of the expected body.
  const HttpRequest registration = online_registration_request("http://h:1", "Ann \"the\" Smasher");
  EXPECT_EQ(registration.method, "POST");
  EXPECT_EQ(registration.url, "http://h:1/api/v1/players");
  EXPECT_EQ(registration.content_type, "application/json");
  EXPECT_EQ(text_of(registration.body), R"({"name":"Ann \"the\" Smasher"})");
  // Registering is how a player gets a token, so there is none to send yet; the submission below
  // carries it as a Bearer header.
  EXPECT_TRUE(registration.authorization.empty());

  // The 0 and the 0xFF show that the body goes by length and unconverted: handled as a C string it
  // would stop after two bytes.
  const std::vector<uint8_t> replay = {'S', 'K', 0, 0xFF, 7};
  const HttpRequest submission = online_submission_request("http://h:1", "tok3n", replay);
  EXPECT_EQ(submission.method, "POST");
  EXPECT_EQ(submission.url, "http://h:1/api/v1/games");
  EXPECT_EQ(submission.authorization, "Bearer tok3n");
  EXPECT_EQ(submission.content_type, "application/octet-stream");
  EXPECT_EQ(submission.body, replay);

  const HttpRequest board = online_board_request("https://h", "2027-01-04", 25);
  EXPECT_EQ(board.method, "GET");
  EXPECT_EQ(board.url, "https://h/api/v1/boards/2027-01-04?limit=25");
  EXPECT_TRUE(board.body.empty());
}

// A name that is not UTF-8 still makes valid JSON.
TEST(BoardApi, ANameWithBrokenUtf8StillMakesJson) {
  // 0xFF and 0xFE occur nowhere in valid UTF-8, and JSON text has to be UTF-8. The checks leave
  // open what takes their place, as long as the name still begins with A.
  const HttpRequest registration =
      online_registration_request("http://h", std::string("A\xff\xfe"));
  const std::string body = text_of(registration.body);
  EXPECT_EQ(body.find('\xff'), std::string::npos) << body;
  EXPECT_TRUE(body.starts_with(R"({"name":"A)")) << body;
}

struct VerdictCase {
  HttpAnswer answer;
  ServerVerdict verdict;
};

TEST(BoardApi, RegistrationAnswers) {
  // The status alone does not decide: a 201 counts as done only with a usable token in its body,
  // otherwise it is try_later, like a busy server or no answer.
  const VerdictCase cases[] = {
      {answer_of(201, R"({"name":"Ann","token":"abc123"})"), ServerVerdict::done},
      {answer_of(409, R"({"error":"That name is taken."})"), ServerVerdict::name_taken},
      {answer_of(400, R"({"error":"A name is 1 to 30 characters."})"), ServerVerdict::refused},
      {answer_of(429, "{}"), ServerVerdict::try_later},
      {answer_of(503, "busy"), ServerVerdict::try_later},
      {no_answer(), ServerVerdict::try_later},
      // A token that would break the header or the token file is no token.
      {answer_of(201, R"({"name":"Ann","token":"abc\r\nX: y"})"), ServerVerdict::try_later},
      {answer_of(201, R"({"name":"Ann","token":"a b"})"), ServerVerdict::try_later},
      {answer_of(201, R"({"name":"Ann","token":""})"), ServerVerdict::try_later},
      {answer_of(201, R"({"name":"Ann"})"), ServerVerdict::try_later},
      {answer_of(201, "not json"), ServerVerdict::try_later},
  };
  for (const VerdictCase& c : cases) {
    // Starts non-empty so that the check below proves a failed registration clears the token and
    // leaves no old one to be used by mistake.
    std::string token = "left over";
    const ServerReply reply = online_read_registration(c.answer, token);
    EXPECT_EQ(reply.verdict, c.verdict) << c.answer.status << " " << c.answer.body;
    EXPECT_EQ(token, c.verdict == ServerVerdict::done ? "abc123" : "");
    EXPECT_EQ(reply.problem.empty(), c.verdict == ServerVerdict::done) << reply.problem;
    // no_server tells silence apart from an answer that was no use: a 503 and a 201 with a broken
    // body are both try_later, yet a server was there.
    EXPECT_EQ(reply.no_server, !c.answer.answered);
  }
  std::string token;
  EXPECT_EQ(
      online_read_registration(answer_of(409, R"({"error":"That name is taken."})"), token).problem,
      "the server said: That name is taken.");
}

TEST(BoardApi, SubmissionAnswers) {
  const std::string figures =
      R"({"id":42,"board":"2027-01-04","level":3,"score":1234,"turns":99,"rank":2})";
  // A 409 is plain refused here, where registration reads it as name_taken. The last score,
  // 4294967296, is 2^32: cut to 32 bits it would pass as a believable 0.
  const VerdictCase cases[] = {
      {answer_of(201, figures), ServerVerdict::done},
      {answer_of(200, figures), ServerVerdict::done},  // the same game again
      {answer_of(401, R"({"error":"Unknown token."})"), ServerVerdict::bad_token},
      {answer_of(422, R"({"error":"It does not play back."})"), ServerVerdict::refused},
      {answer_of(409, R"({"error":"A copy."})"), ServerVerdict::refused},
      {answer_of(413, R"({"error":"Too big."})"), ServerVerdict::refused},
      {answer_of(400, R"({"error":"?"})"), ServerVerdict::refused},
      {answer_of(429, R"({"error":"Slow down."})"), ServerVerdict::try_later},
      {answer_of(502, "<html>bad gateway</html>"), ServerVerdict::try_later},
      {no_answer(), ServerVerdict::try_later},
      {answer_of(201, R"({"id":42,"board":"2027-01-04","level":3})"), ServerVerdict::try_later},
      {answer_of(201, R"({"id":42,"board":"free","level":3,"score":4294967296,"turns":1})"),
       ServerVerdict::try_later},
  };
  for (const VerdictCase& c : cases) {
    Submission submission;
    const ServerReply reply = online_read_submission(c.answer, submission);
    EXPECT_EQ(reply.verdict, c.verdict) << c.answer.status << " " << c.answer.body;
  }
  Submission submission;
  ASSERT_EQ(online_read_submission(answer_of(201, figures), submission).verdict,
            ServerVerdict::done);
  // The id arrives as the JSON number 42 but is kept as text, since ids may also be strings, as
  // "g7" is in the board test.
  EXPECT_EQ(submission.id, "42");
  EXPECT_EQ(submission.board, "2027-01-04");
  EXPECT_EQ(submission.level, 3);
  EXPECT_EQ(submission.score, 1234);
  EXPECT_EQ(submission.turns, 99);
  EXPECT_EQ(submission.rank, 2);
}

TEST(BoardApi, BoardAnswersAreRowsInTheirOrder) {
  const std::string rows =
      R"([{"rank":1,"name":"Bob","level":4,"score":900,"turns":120,"id":"g7"},)"
      R"({"rank":2,"name":"Ann","level":2,"score":300,"turns":40,"id":3}])";
  // The rows are accepted both as a bare array and inside an object under "rows", with the same
  // result.
  for (const std::string& body : {rows, R"({"board":"2027-01-04","rows":)" + rows + "}"}) {
    std::vector<BoardRow> read;
    ASSERT_EQ(online_read_board(answer_of(200, body), read).verdict, ServerVerdict::done) << body;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "Bob");
    EXPECT_EQ(read[0].id, "g7");
    EXPECT_EQ(read[1].rank, 2);
    EXPECT_EQ(read[1].score, 300);
    EXPECT_EQ(read[1].id, "3");
  }
  std::vector<BoardRow> read;
  EXPECT_EQ(online_read_board(answer_of(200, "[]"), read).verdict, ServerVerdict::done);
  EXPECT_TRUE(read.empty());
  // The row lacks level, score, turns and id. One incomplete row spoils the whole answer, and no
  // half-filled row is left in the list.
  EXPECT_EQ(online_read_board(answer_of(200, R"([{"rank":1,"name":"Bob"}])"), read).verdict,
            ServerVerdict::try_later);
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(online_read_board(answer_of(400, R"({"error":"Bad date."})"), read).verdict,
            ServerVerdict::refused);
  EXPECT_EQ(online_read_board(no_answer(), read).verdict, ServerVerdict::try_later);
}

TEST(BoardApi, TheTableLinesUpAndShowsNoControlCharacters) {
  // Names come from other players and end up on a terminal: ESC ]0; up to BEL would set the window
  // title, and the bytes C2 9B are U+009B, a single control character that opens an escape
  // sequence.
  const std::vector<BoardRow> rows = {
      {1, "Bob", 4, 900, 120, "1"},
      {2, "\xc3\x85sa", 2, 300, 40, "2"},  // one character shown, two bytes
      {3, "Eve\x1b]0;owned\x07\xc2\x9b", 1, 10, 5, "3"},
  };
  const std::string table = online_board_table(rows);
  // Padding counts characters, not bytes: the second name has four bytes but three characters, so
  // it gets as many spaces as Bob. Each control character turns into one question mark, so BEL and
  // the two-byte U+009B give the two at the end of the third name.
  EXPECT_EQ(table,
            "Rank  Name                            Level       Score   Turns\n"
            "   1  Bob                                 4         900     120\n"
            "   2  \xc3\x85sa                                 2         300      40\n"
            "   3  Eve?]0;owned??                      1          10       5\n");
}

}  // namespace
