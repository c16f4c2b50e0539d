// The server's HTTP API under /api/v1/ (docs/SERVER.md), on a cpp-httplib server.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "server/store.h"

namespace httplib {
class Server;
}

// A request's body over this is refused (413) without being read.
constexpr size_t api_body_max_bytes = 1u << 20;
// A request's body must arrive within this, however slowly its bytes come.
constexpr int64_t api_body_deadline_ms = 10000;

struct ApiSettings {
  int games_per_minute = 60;  // from one token; ten times as many from one address; 0: no limit
  std::function<int64_t()> now_ms;  // the clock the boards open and close by
};

// Adds the API's routes, its error answers and its request log to the server. The store
// must outlive the server.
void api_install(httplib::Server& server, Store& store, ApiSettings settings);
