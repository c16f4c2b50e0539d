// What the system sends to end the program asks it to quit, like a window close: SIGINT,
// SIGTERM and SIGHUP on POSIX (SIGPIPE is ignored), the session ending (log-off, shut-down)
// on Windows. Both hosts turn it into the quit request at their next pump or wait.
#pragma once

void quit_signals_install();
bool quit_signal_arrived();
