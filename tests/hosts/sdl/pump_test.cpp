// A quit request ends the pump's round at once, however many events are still queued.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include "kit/poll.h"
#include "system/host.h"

namespace {

// Large enough that a round which stops early leaves far more than half, and one that works
// through the queue leaves far less.
constexpr int burst_events = 5000;

void queue_window_burst() {
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  for (int i = 0; i < burst_events; ++i) SDL_PushEvent(&exposed);
}

// Pumping first brings in what the system still holds. Peeking without a buffer only counts events
// and leaves them queued.
int events_left() {
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

class SdlPump : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!host_open_display()) GTEST_SKIP() << "SDL's dummy video driver is not available";
    host_pump();  // what opening the window queued
  }
  void TearDown() override { host_close_display(); }
};

TEST_F(SdlPump, AWindowCloseBehindABurstIsSeenBeforeTheBurst) {
  queue_window_burst();
  SDL_Event close{};
  close.type = SDL_QUIT;
  // Queued behind the whole burst, so a pump taking events in order would have handled them all
  // before reaching it.
  SDL_PushEvent(&close);
  host_pump();
  EXPECT_TRUE(kit_quit_requested());
  EXPECT_GT(events_left(), burst_events / 2) << "the burst was handled before the close";
}

TEST_F(SdlPump, ASignalDuringABurstEndsTheRound) {
  queue_window_burst();
  // raise returns only after the signal's handler has run, so the request already stands when the
  // pump begins.
  raise(SIGTERM);
  host_pump();
  EXPECT_TRUE(kit_quit_requested());
  EXPECT_GT(events_left(), burst_events / 2) << "the burst was handled after the signal";
}

}  // namespace
