// SIGINT, SIGTERM and SIGHUP ask the program to quit, like a window close; both hosts turn
// them into the quit request at their next pump or wait. SIGPIPE is ignored.
#pragma once

void quit_signals_install();
bool quit_signal_arrived();
