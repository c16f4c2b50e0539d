/*
 * Builds the HTTP requests for registering a player, submitting a replay and fetching a board, and
 * turns the answers into a ServerReply plus the data read from them. Nothing here sends anything:
 * a caller checks the address, passes the resulting base to a request builder, and hands the
 * answer to the matching reader. Each reader first looks for acceptance, then for trouble that may
 * pass, and last for the statuses that have a meaning of their own. JSON is parsed without
 * exceptions, so a broken body ends as a verdict. Board rows can finally be laid out as a text
 * table.
 */
#include "online/board_api.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

constexpr int status_ok = 200;
constexpr int status_created = 201;
constexpr int status_bad_request = 400;
constexpr int status_unauthorized = 401;
constexpr int status_conflict = 409;
constexpr int status_too_many = 429;
constexpr int status_server_error = 500;

constexpr const char* api_path = "/api/v1";

// Only 200 and 201 count; another success status such as 204 is handled by the readers like a
// failure.
bool accepted(const HttpAnswer& answer) {
  return answer.answered && (answer.status == status_ok || answer.status == status_created);
}

// The server's own sentence when it gave one, else its status.
std::string why(const HttpAnswer& answer) {
  if (!answer.answered) return "the server did not answer (" + answer.problem + ")";
  // With exceptions off, a body that is not JSON gives a discarded value, which is no object, so
  // the message falls back to the status.
  const json body = json::parse(answer.body, nullptr, false);
  if (body.is_object() && body.contains("error") && body["error"].is_string()) {
    return "the server said: " + body["error"].get<std::string>();
  }
  return "the server answered " + std::to_string(answer.status);
}

// The text is empty only for done, and the last field is set when no answer came at all, which
// sets that case apart from a busy server under the same try_later.
ServerReply reply(ServerVerdict verdict, const HttpAnswer& answer) {
  return ServerReply{verdict, verdict == ServerVerdict::done ? std::string() : why(answer),
                     !answer.answered};
}

// An answer that is no verdict on the request itself: a failing, busy or missing server.
bool passing_trouble(const HttpAnswer& answer) {
  // For example 429 and 503 pass for trouble, while 404 does not.
  return !answer.answered || answer.status == status_too_many ||
         answer.status >= status_server_error;
}

// The status was a success but the body was unusable, so the verdict is try_later and not a
// refusal of the request.
ServerReply malformed(const std::string& what) {
  return ServerReply{ServerVerdict::try_later, "the server's answer makes no sense: " + what};
}

// Reads through long long so that the range can be checked before narrowing: 3000000000 is
// rejected, not wrapped. A fraction or a quoted number fails too, and out is then left as it was.
bool read_int(const json& object, const char* key, int& out) {
  if (!object.contains(key) || !object[key].is_number_integer()) return false;
  const auto value = object[key].get<long long>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return false;
  }
  out = static_cast<int>(value);
  return true;
}

// An id is the server's to choose: a number or a string.
bool read_id(const json& object, std::string& out) {
  if (!object.contains("id")) return false;
  const json& id = object["id"];
  if (id.is_number_integer()) {
    // The ids 17 and "17" both come out as the same text.
    out = std::to_string(id.get<long long>());
  } else if (id.is_string()) {
    out = id.get<std::string>();
  } else {
    return false;
  }
  return true;
}

bool read_string(const json& object, const char* key, std::string& out) {
  if (!object.contains(key) || !object[key].is_string()) return false;
  out = object[key].get<std::string>();
  return true;
}

// Stops at the first field that fails, with the earlier ones already filled in, so a row is usable
// only after true.
bool read_row(const json& item, BoardRow& row) {
  return item.is_object() && read_int(item, "rank", row.rank) &&
         read_string(item, "name", row.name) && read_int(item, "level", row.level) &&
         read_int(item, "score", row.score) && read_int(item, "turns", row.turns) &&
         read_id(item, row.id);
}

// The rows: the answer itself, or its "rows" or "games".
const json* rows_of(const json& body) {
  // The pointer returned leads into body, which must outlive its use.
  if (body.is_array()) return &body;
  if (!body.is_object()) return nullptr;
  for (const char* key : {"rows", "games"}) {
    if (body.contains(key) && body[key].is_array()) return &body[key];
  }
  return nullptr;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Code points, for lining up columns of UTF-8 names.
size_t shown_width(const std::string& text) {
  size_t width = 0;
  for (const char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter such
    // as é counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

std::string padded(const std::string& text, size_t width) {
  const size_t shown = shown_width(text);
  // A text that is too long is returned uncut; the test also keeps the unsigned subtraction from
  // wrapping.
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

constexpr size_t name_column = 30;  // the hall of fame's longest name

// A name as a terminal may show it: a control character (C0, DEL or C1) in what a server
// sends could move the cursor or retitle the window.
std::string printable(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // UTF-8 writes C1 controls as C2 80 to C2 9F. Both bytes become a single '?', while C2 A0 and
    // above are ordinary characters and stay.
    const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7f) {
      out += '?';
    } else if (c1) {
      out += '?';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A token goes into a header and a line of the token file: visible ASCII only.
bool token_usable(const std::string& token) {
  if (token.empty()) return false;
  for (const char c : token) {
    if (c <= ' ' || c == 0x7f || static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// Writes base only on success and problem only on failure. The scheme is cut off just for the
// checks; base keeps it.
bool online_server_address(const std::string& given, std::string& base, std::string& problem) {
  std::string rest;
  for (const char* scheme : {"http://", "https://"}) {
    if (given.starts_with(scheme)) rest = given.substr(std::string(scheme).size());
  }
  // An empty rest means either that neither scheme matched or that nothing followed it.
  if (rest.empty() || rest.front() == '/') {
    problem = "--server wants an address such as https://host or http://host:port";
    return false;
  }
  for (const char c : given) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f || c == '?' || c == '#') {
      problem = "--server wants an address without spaces, queries or fragments";
      return false;
    }
  }
  base = given;
  while (base.ends_with('/')) base.pop_back();
  return true;
}

// Takes "today", "free" or a real date written as YYYY-MM-DD.
bool online_board_day_valid(const std::string& day) {
  if (day == "today" || day == "free") return true;
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
  // With digits assured here, the std::stoi calls below cannot throw.
  for (const size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!is_digit(day[i])) return false;
  }
  const int y = std::stoi(day.substr(0, 4));
  const unsigned m = static_cast<unsigned>(std::stoi(day.substr(5, 2)));
  const unsigned d = static_cast<unsigned>(std::stoi(day.substr(8, 2)));
  // The calendar check turns down dates that only look right, such as 2023-02-29 or month 13.
  return std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{m},
                                     std::chrono::day{d}}
      .ok();
}

HttpRequest online_registration_request(const std::string& base, const std::string& name) {
  HttpRequest request;
  request.method = "POST";
  request.url = base + api_path + "/players";
  request.content_type = "application/json";
  // A name with invalid UTF-8 would make dump throw by default; replace puts U+FFFD in place of
  // the bad bytes.
  const std::string body =
      json{{"name", name}}.dump(-1, ' ', false, json::error_handler_t::replace);
  request.body.assign(body.begin(), body.end());
  return request;
}

// The replay travels as raw bytes, and the token identifies the player in the header.
HttpRequest online_submission_request(const std::string& base, const std::string& token,
                                      const std::vector<uint8_t>& replay) {
  HttpRequest request;
  request.method = "POST";
  request.url = base + api_path + "/games";
  request.authorization = "Bearer " + token;
  request.content_type = "application/octet-stream";
  request.body = replay;
  return request;
}

// The day goes into the path without escaping, so it must be one that online_board_day_valid
// accepts.
HttpRequest online_board_request(const std::string& base, const std::string& day, int limit) {
  HttpRequest request;
  request.url = base + api_path + "/boards/" + day + "?limit=" + std::to_string(limit);
  return request;
}

// The token is non-empty after the call only when the verdict is done.
ServerReply online_read_registration(const HttpAnswer& answer, std::string& token) {
  token.clear();
  if (accepted(answer)) {
    const json body = json::parse(answer.body, nullptr, false);
    if (!body.is_object() || !read_string(body, "token", token) || !token_usable(token)) {
      token.clear();
      return malformed("a registration without a usable token");
    }
    return reply(ServerVerdict::done, answer);
  }
  if (passing_trouble(answer)) return reply(ServerVerdict::try_later, answer);
  if (answer.status == status_conflict) return reply(ServerVerdict::name_taken, answer);
  return reply(ServerVerdict::refused, answer);
}

// A malformed answer can leave some fields of the submission already overwritten, so they count
// only with a done verdict.
ServerReply online_read_submission(const HttpAnswer& answer, Submission& submission) {
  if (accepted(answer)) {
    const json body = json::parse(answer.body, nullptr, false);
    if (!body.is_object() || !read_id(body, submission.id) ||
        !read_string(body, "board", submission.board) ||
        !read_int(body, "level", submission.level) || !read_int(body, "score", submission.score) ||
        !read_int(body, "turns", submission.turns)) {
      return malformed("an accepted game without its figures");
    }
    // A game can be taken and still not rank (a player's better game stands for them).
    if (!read_int(body, "rank", submission.rank)) submission.rank = 0;
    return reply(ServerVerdict::done, answer);
  }
  if (passing_trouble(answer)) return reply(ServerVerdict::try_later, answer);
  // A 401 gets its own verdict, so that a caller can tell a rejected token from a rejected game.
  if (answer.status == status_unauthorized) return reply(ServerVerdict::bad_token, answer);
  return reply(ServerVerdict::refused, answer);
}

// All or nothing: one unreadable row empties the list, while an empty array is a valid board with
// no rows.
ServerReply online_read_board(const HttpAnswer& answer, std::vector<BoardRow>& rows) {
  rows.clear();
  if (accepted(answer)) {
    const json body = json::parse(answer.body, nullptr, false);
    const json* items = rows_of(body);
    if (items == nullptr) return malformed("a board without rows");
    for (const json& item : *items) {
      BoardRow row;
      if (!read_row(item, row)) {
        rows.clear();
        return malformed("a board row without rank, name, level, score, turns and id");
      }
      rows.push_back(std::move(row));
    }
    return reply(ServerVerdict::done, answer);
  }
  // Only a 400 is a refusal here; other statuses, even 404, give try_later, unlike in the two
  // readers above.
  if (passing_trouble(answer) || answer.status != status_bad_request) {
    return reply(ServerVerdict::try_later, answer);
  }
  return reply(ServerVerdict::refused, answer);
}

std::string online_board_table(const std::vector<BoardRow>& rows) {
  // Only the rank and the figures pass through this buffer; with 32-bit ints the longest piece is
  // 40 characters. Names are appended directly, since nothing limits their length.
  char line[96];
  std::string table;
  std::snprintf(line, sizeof line, "%4s  ", "Rank");
  table += line + padded("Name", name_column);
  std::snprintf(line, sizeof line, "  %5s  %10s  %6s\n", "Level", "Score", "Turns");
  table += line;
  for (const BoardRow& row : rows) {
    std::snprintf(line, sizeof line, "%4d  ", row.rank);
    // A name longer than the column is shown whole and pushes that row's figures to the right.
    table += line + padded(printable(row.name), name_column);
    std::snprintf(line, sizeof line, "  %5d  %10d  %6d\n", row.level, row.score, row.turns);
    table += line;
  }
  return table;
}
