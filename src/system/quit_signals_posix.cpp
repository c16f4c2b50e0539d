#include <signal.h>

#include "system/quit_signals.h"

namespace {

volatile sig_atomic_t signal_quit = 0;

void on_signal(int) { signal_quit = 1; }

}  // namespace

void quit_signals_install() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // Other calls carry on; a wait in poll() or select() is cut short all the same.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);  // the terminal was closed: save and end all the same
  // A bell written to a closed pipe must fail as a write, not end the game unsaved.
  signal(SIGPIPE, SIG_IGN);
}

bool quit_signal_arrived() { return signal_quit != 0; }
