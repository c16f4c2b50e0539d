#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "system/quit_signals.h"

namespace {

volatile sig_atomic_t signal_quit = 0;
int wake_pipe[2] = {-1, -1};
void (*wake_host)() = nullptr;

void on_signal(int) {
  signal_quit = 1;
  if (wake_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
  }
}

// A wait in the host's event loop retries after a signal: a thread of its own hears it.
void watch_signals() {
  char byte = 0;
  while (read(wake_pipe[0], &byte, 1) < 0) {
  }
  wake_host();
}

void start_watch(void (*wake)()) {
  if (!wake || wake_host) return;
  if (pipe(wake_pipe) != 0) return;
  for (int fd : wake_pipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
  fcntl(wake_pipe[1], F_SETFL, O_NONBLOCK);  // a burst of signals never blocks the handler
  wake_host = wake;
  std::thread(watch_signals).detach();
}

}  // namespace

void quit_signal_install(void (*wake)()) {
  start_watch(wake);
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);  // the terminal was closed: save and end all the same
  // A bell written to a closed pipe must fail as a write, not end the game unsaved.
  signal(SIGPIPE, SIG_IGN);
}

bool quit_signal_arrived() { return signal_quit != 0; }
