/*
 * Turns the command line into a ServerOptions, or into one line saying what is wrong with it.
 * Arguments are read left to right over the struct's defaults, so a repeated option's last value
 * wins. The first bad argument stops the parse and yields no options; problem is written only
 * then.
 */
#include "server/server_options.h"

#include <cstdlib>

// The defaults named here are plain text; the values used when an option is absent come from
// ServerOptions, so the two must be changed together.
const char* const server_usage =
    "usage: skrandel-server [--listen ADDR:PORT] [--db URL] [--rate-limit N] [--site DIR]\n"
    "                       [--threads N]\n"
    "  --listen ADDR:PORT  where to answer (default 127.0.0.1:8080)\n"
    "  --db URL            sqlite:PATH (default sqlite:skrandel-board.db) or\n"
    "                      postgresql://USER@HOST:PORT/DB\n"
    "  --rate-limit N      at most N games a minute from a player, 10 N from an address\n"
    "                      (default 60; 0: no limit)\n"
    "  --site DIR          also serve the web build's files from DIR\n"
    "  --threads N         connections served at once (default 256)\n"
    "  --help, --version\n";

namespace {

std::optional<int> whole_number(const std::string& text, int min, int max) {
  // Nine digits at most keep atoi within a 32-bit int. Signs and spaces fail the digit test below.
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const int value = std::atoi(text.c_str());
  if (value < min || value > max) return std::nullopt;
  return value;
}

bool parse_listen(const std::string& text, ServerOptions& options) {
  // The last colon splits off the port, since an IPv6 address has colons of its own: "[::1]:8080"
  // gives host "::1", without its brackets, and port 8080. An empty host, as in ":8080", is
  // refused, while port 0 is let through.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::optional<int> port = whole_number(text.substr(colon + 1), 0, 65535);
  if (!port) return false;
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  options.host = host;
  options.port = *port;
  return true;
}

}  // namespace

std::optional<ServerOptions> server_parse_options(const std::vector<std::string>& args,
                                                  std::string& problem) {
  ServerOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      // Parsing goes on after --help and --version, so a bad argument later in the line still
      // fails.
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    const bool takes_value = arg == "--listen" || arg == "--db" || arg == "--rate-limit" ||
                             arg == "--site" || arg == "--threads";
    if (!takes_value) {
      problem = "unknown option " + arg + " (see --help)";
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      problem = arg + " needs a value (see --help)";
      return std::nullopt;
    }
    // The next argument is taken as the value whatever it looks like, even if it begins with
    // dashes; the increment keeps the loop from reading it as an option.
    const std::string& value = args[++i];
    bool fine = true;
    if (arg == "--listen") {
      fine = parse_listen(value, options);
    } else if (arg == "--db") {
      options.db = value;
      fine = !value.empty();
    } else if (arg == "--site") {
      options.site = value;
      fine = !value.empty();
    } else {
      // Zero is a valid rate limit, meaning none, but at least one thread is needed. The 0 stored
      // for a bad number never reaches the caller, as the parse then ends without options.
      const std::optional<int> number = whole_number(value, arg == "--threads" ? 1 : 0, 100000);
      fine = number.has_value();
      (arg == "--threads" ? options.threads : options.rate_limit) = number.value_or(0);
    }
    if (!fine) {
      problem = "bad value for " + arg + ": " + value;
      return std::nullopt;
    }
  }
  return options;
}
