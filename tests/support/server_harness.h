// skrandel-server started by a test or a bench on a free port of 127.0.0.1, and a PostgreSQL
// cluster of its own in a temporary folder (Debian's initdb and pg_ctl, as an unprivileged
// account when run as root), removed afterwards.
#pragma once
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace server_harness {

constexpr auto ready_wait = std::chrono::seconds(30);

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string temporary_folder(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// The exit status of a finished child, or -1 while it runs; a signal's end is 128 + signal.
inline int child_status(pid_t pid, bool wait) {
  int status = 0;
  const pid_t done = waitpid(pid, &status, wait ? 0 : WNOHANG);
  if (done != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct ServerProcess {
  pid_t pid = -1;
  int port = 0;
  int exit_status = -1;
  std::string log_path;

  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() {
    if (pid > 0 && exit_status < 0) stop(SIGKILL);
  }

  // Runs the server on 127.0.0.1:0 with the other arguments given, its stderr into log, and
  // waits until it names its port. False when it ends first (its status is then kept).
  bool start(const std::string& binary, const std::vector<std::string>& args,
             const std::string& log,
             const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    log_path = log;
    std::vector<std::string> words = {binary, "--listen", "127.0.0.1:0"};
    words.insert(words.end(), args.begin(), args.end());
    // Made empty before the server starts, so no earlier server's line is read for its own.
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that dies takes its servers with it
      dup2(fd, STDERR_FILENO);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    close(fd);
    if (pid < 0) return false;
    const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
    const auto deadline = std::chrono::steady_clock::now() + ready_wait;
    while (std::chrono::steady_clock::now() < deadline) {
      std::smatch found;
      const std::string text = read_file(log);
      if (std::regex_search(text, found, listening)) {
        port = std::stoi(found[1]);
        return true;
      }
      exit_status = child_status(pid, false);
      if (exit_status >= 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Sends the signal and waits for the end; the exit status.
  int stop(int signal = SIGTERM) {
    if (pid <= 0) return -1;
    if (exit_status >= 0) return exit_status;
    kill(pid, signal);
    exit_status = child_status(pid, true);
    return exit_status;
  }

  std::string log() const { return read_file(log_path); }
};

// A port of 127.0.0.1 that was free a moment ago.
inline int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

constexpr const char* postgres_bin = "/usr/lib/postgresql/15/bin";

struct PostgresCluster {
  std::string folder;
  int port = 0;
  std::string problem;

  PostgresCluster() = default;
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;
  ~PostgresCluster() { stop(); }

  // Why no cluster can be made here, or empty.
  static std::string missing() {
    const std::string initdb = std::string(postgres_bin) + "/initdb";
    if (access(initdb.c_str(), X_OK) != 0) return "no " + initdb + " (Debian's postgresql-15)";
    if (getuid() == 0 && access("/usr/sbin/runuser", X_OK) != 0) return "root, and no runuser";
    return "";
  }

  // As root the cluster belongs to nobody, since PostgreSQL refuses to run as root.
  static std::string as_owner(const std::string& command) {
    return getuid() == 0 ? "/usr/sbin/runuser -u nobody -- " + command : command;
  }

  bool start() {
    folder = temporary_folder("skrandel-pg");
    if (folder.empty()) return fail("no temporary folder");
    if (getuid() == 0 && chown(folder.c_str(), 65534, 65534) != 0) return fail("chown failed");
    const std::string initdb = as_owner(std::string(postgres_bin) + "/initdb -D " + folder +
                                        "/data -U skrandel --auth=trust -E UTF8 --no-sync > " +
                                        folder + "/initdb.log 2>&1");
    if (std::system(initdb.c_str()) != 0)
      return fail("initdb failed: " + read_file(folder + "/initdb.log"));
    for (int attempt = 0; attempt < 5; ++attempt) {
      port = free_port();
      const std::string start_command =
          as_owner(std::string(postgres_bin) + "/pg_ctl -D " + folder + "/data -l " + folder +
                   "/server.log -w -t 60 -o \"-c listen_addresses=127.0.0.1 -p " +
                   std::to_string(port) + " -c unix_socket_directories=" + folder +
                   " -c fsync=off -c max_connections=300\" start > " + folder + "/pg_ctl.log 2>&1");
      if (std::system(start_command.c_str()) == 0) return true;
    }
    return fail("pg_ctl start failed: " + read_file(folder + "/server.log"));
  }

  void stop() {
    if (folder.empty()) return;
    const std::string stop_command = as_owner(std::string(postgres_bin) + "/pg_ctl -D " + folder +
                                              "/data -m immediate -w stop > /dev/null 2>&1");
    if (port != 0) (void)std::system(stop_command.c_str());
    (void)std::system(("rm -rf " + folder).c_str());
    folder.clear();
  }

  std::string url(const std::string& database) const {
    return "postgresql://skrandel@127.0.0.1:" + std::to_string(port) + "/" + database;
  }

 private:
  bool fail(const std::string& line) {
    problem = line;
    return false;
  }
};

}  // namespace server_harness
