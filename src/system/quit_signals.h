// What the system sends to end the program asks it to quit, like a window close: SIGINT,
// SIGTERM and SIGHUP on POSIX (SIGPIPE is ignored), the session ending (log-off, shut-down)
// on Windows. Both hosts turn it into the quit request at their next pump or wait.
#pragma once

// wake, when given, is called from another thread once a request arrived, so that a host's
// wait without a deadline ends (it must be safe to call from any thread).
void quit_signal_install(void (*wake)() = nullptr);
bool quit_signal_arrived();
