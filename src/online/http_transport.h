// One HTTP exchange with the board's server: the seam each system fills with its own client
// (libcurl on Linux, WinHTTP on Windows).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A dead or silent server never holds the game for longer than this.
constexpr int http_connect_timeout_ms = 3000;
constexpr int http_exchange_timeout_ms = 6000;
// No answer of the board's API is anywhere near this; a longer one is cut off and failed.
constexpr size_t http_max_answer_bytes = 1u << 20;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::string authorization;  // the whole header value ("Bearer ..."), or empty for none
  std::string content_type;   // with a body
  std::vector<uint8_t> body;
};

struct HttpAnswer {
  bool answered = false;  // false: no HTTP answer came (refused, timed out, cut off)
  int status = 0;
  std::string body;
  std::string problem;  // why there was no answer, for a person to read
};

HttpAnswer online_http_exchange(const HttpRequest& request);
