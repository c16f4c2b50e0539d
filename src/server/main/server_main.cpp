// skrandel-server: the boards of the day, each game played again by the rules before it ranks.
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "server/api.h"
#include "server/server_options.h"
#include "server/store.h"

namespace {

constexpr int exit_failure = 2;
constexpr time_t read_timeout_s = 5;
constexpr time_t write_timeout_s = 5;
constexpr time_t keep_alive_timeout_s = 5;
constexpr size_t keep_alive_requests = 1000;

// httplib listens with a backlog of 5 connections, so a crowd of clients connecting at once
// sees its connections dropped and tried again a second later. Linux takes a second listen()
// on the same socket as a new backlog; the socket is the one listening on the port.
void widen_backlog(int port) {
  constexpr int highest_fd = 1024;
  for (int fd = 3; fd < highest_fd; ++fd) {
    int listening = 0;
    socklen_t length = sizeof listening;
    sockaddr_storage address{};
    socklen_t address_length = sizeof address;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || listening == 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &address_length) != 0) {
      continue;
    }
    const int bound_port = address.ss_family == AF_INET6
                               ? ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port)
                               : ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (bound_port == port) listen(fd, SOMAXCONN);
  }
}

int fail(const std::string& line) {
  std::fprintf(stderr, "skrandel-server: %s\n", line.c_str());
  return exit_failure;
}

// Tests move the server's clock to see boards open and close.
int64_t clock_offset_ms() {
  const char* offset = std::getenv("SKRANDEL_SERVER_CLOCK_OFFSET_S");
  return offset != nullptr ? std::atoll(offset) * 1000 : 0;
}

int64_t wall_clock_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void configure(httplib::Server& server, const ServerOptions& options) {
  const auto threads = static_cast<size_t>(options.threads);
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.set_read_timeout(read_timeout_s);
  server.set_write_timeout(write_timeout_s);
  server.set_keep_alive_timeout(keep_alive_timeout_s);
  server.set_keep_alive_max_count(keep_alive_requests);
  server.set_payload_max_length(api_body_max_bytes);
  // An answer's header and body go in two writes: without this the second waits for the
  // client's delayed acknowledgement, some 40 ms a request.
  server.set_tcp_nodelay(true);
}

}  // namespace

int main(int argc, char** argv) {
  std::string problem;
  const std::optional<ServerOptions> options =
      server_parse_options(std::vector<std::string>(argv + 1, argv + argc), problem);
  if (!options) return fail(problem);
  if (options->help) {
    std::fputs(server_usage, stdout);
    return 0;
  }
  if (options->version) {
    std::printf("skrandel-server %s\n", SKRANDEL_VERSION);
    return 0;
  }

  // SIGTERM and SIGINT wait for the thread that stops the server; every other thread, the
  // server's included, is started with them blocked.
  sigset_t quit_signals;
  sigemptyset(&quit_signals);
  sigaddset(&quit_signals, SIGTERM);
  sigaddset(&quit_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &quit_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<Store> store;
  try {
    store = store_open(options->db);
  } catch (const std::exception& failure) {
    return fail(failure.what());
  }

  httplib::Server server;
  configure(server, *options);
  const int64_t offset_ms = clock_offset_ms();
  api_install(server, *store, ApiSettings{options->rate_limit, [offset_ms] {
                                            return wall_clock_ms() + offset_ms;
                                          }});
  if (!options->site.empty() && !server.set_mount_point("/", options->site)) {
    return fail("no such folder for --site: " + options->site);
  }
  // Port 0 takes a free one; the line below names it.
  const int port = options->port == 0 ? server.bind_to_any_port(options->host)
                   : server.bind_to_port(options->host, options->port) ? options->port
                                                                       : -1;
  if (port <= 0) {
    return fail("cannot listen on " + options->host + ":" + std::to_string(options->port));
  }

  widen_backlog(port);

  std::thread stopper([&server, quit_signals] {
    int received = 0;
    sigwait(&quit_signals, &received);
    std::fprintf(stderr, "skrandel-server: stopping after the requests in flight\n");
    server.stop();
  });
  std::fprintf(stderr, "skrandel-server: listening on %s:%d\n", options->host.c_str(), port);
  const bool served = server.listen_after_bind();
  if (stopper.joinable()) {
    // The server can end by itself only when its socket fails; the stopper then still waits.
    if (served) {
      stopper.join();
    } else {
      pthread_kill(stopper.native_handle(), SIGTERM);
      stopper.join();
    }
  }
  std::fprintf(stderr, "skrandel-server: stopped\n");
  return served ? 0 : exit_failure;
}
