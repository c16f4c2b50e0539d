// The board's API as the program speaks it: the requests it sends and what it makes of the
// answers. Nothing here touches the network (http_transport.h does).
#pragma once
#include <string>
#include <vector>

#include "online/http_transport.h"

// What an exchange came to, as far as the game waiting to be sent is concerned.
enum class ServerVerdict {
  done,        // registered, accepted (again), or the board read
  name_taken,  // the name belongs to another player
  bad_token,   // the server does not know the token kept for the name
  refused,     // the server will never take this (a damaged or foreign file, too big...)
  try_later,   // no answer, a busy or failing server: the same request may go through later
};

struct ServerReply {
  ServerVerdict verdict = ServerVerdict::try_later;
  std::string problem;     // one sentence for stderr when not done
  bool no_server = false;  // nothing answered at all (down, unreachable, silent)
};

// An address the program may send to: http:// or https://, a host, no spaces or controls.
// The trailing slashes go, so paths join with one.
bool online_server_address(const std::string& given, std::string& base, std::string& problem);
// A board's day: YYYY-MM-DD (a real date), "today" or "free".
bool online_board_day_valid(const std::string& day);

HttpRequest online_registration_request(const std::string& base, const std::string& name);
HttpRequest online_submission_request(const std::string& base, const std::string& token,
                                      const std::vector<uint8_t>& replay);
constexpr int board_rows_asked = 10;
HttpRequest online_board_request(const std::string& base, const std::string& day,
                                 int limit = board_rows_asked);

ServerReply online_read_registration(const HttpAnswer& answer, std::string& token);

struct Submission {
  std::string id;
  std::string board;  // the day, or "free"
  int level = 0;
  int score = 0;
  int turns = 0;
  int rank = 0;
};
ServerReply online_read_submission(const HttpAnswer& answer, Submission& submission);

struct BoardRow {
  int rank = 0;
  std::string name;
  int level = 0;
  int score = 0;
  int turns = 0;
  std::string id;
};
ServerReply online_read_board(const HttpAnswer& answer, std::vector<BoardRow>& rows);

// The rows as a table for a terminal, a heading first.
std::string online_board_table(const std::vector<BoardRow>& rows);
