// skrandel-server's command line.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string db = "sqlite:skrandel-board.db";
  int rate_limit = 60;
  std::string site;   // the web build's folder, served beside the API; empty for none
  int threads = 256;  // connections served at once (each keeps its thread while it is open)
  bool help = false;
  bool version = false;
};

// The options, or nothing with one line in problem.
std::optional<ServerOptions> server_parse_options(const std::vector<std::string>& args,
                                                  std::string& problem);

extern const char* const server_usage;
