#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "system/host.h"

namespace {

std::atomic<int> callbacks{0};
std::atomic<bool> sounding{false};

void render(int16_t* samples, int count, int) {
  for (int i = 0; i < count; ++i) samples[i] = 0;
  ++callbacks;
  if (!sounding) host_audio_drained();
}

// Waits through the host, which looks after an idle output while it waits.
void wait_ms(uint64_t duration_ms) {
  const uint64_t end_ms = host_now_ms() + duration_ms;
  while (host_now_ms() < end_ms) host_wait(std::min(end_ms, host_now_ms() + 20), false);
}

TEST(SdlAudio, ClosesWhileSilentAndPlaysAgainWhenWoken) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  sounding = true;
  int rate_hz = 0;
  ASSERT_TRUE(host_audio_open(48000, render, &rate_hz));
  wait_ms(700);
  EXPECT_GT(callbacks.load(), 10);  // sounding: the output keeps running

  sounding = false;
  wait_ms(900);  // half a second of nothing to play, and then some
  const int asleep = callbacks.load();
  wait_ms(300);
  EXPECT_EQ(callbacks.load(), asleep);

  sounding = true;
  host_audio_wake();
  wait_ms(300);
  EXPECT_GT(callbacks.load(), asleep + 5);
  host_audio_close();
}

}  // namespace
