#include "kit/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/host_headless.h"
#include "kit/poll.h"
#include "system/host.h"

namespace {

std::vector<uint64_t> tick_times_ms;
std::string order;
TickHandler below_a = nullptr;
TickHandler below_b = nullptr;

void record_time() {
  tick_times_ms.push_back(headless_now_ms());
  below_a();
}

void hook_a() {
  order += 'A';
  below_a();
}

void hook_b() {
  order += 'B';
  below_b();
}

TEST(Timer, TicksAtThePitRate) {
  below_a = kit_timer_vector();
  kit_set_timer_vector(record_time);
  kit_wait_until_ms(10000);
  // 1193182 / 65536 Hz: tick n falls due at n * 54.9254 ms.
  ASSERT_EQ(tick_times_ms.size(), 182u);
  const std::vector<uint64_t> first(tick_times_ms.begin(), tick_times_ms.begin() + 5);
  EXPECT_EQ(first, (std::vector<uint64_t>{55, 110, 165, 220, 275}));
  EXPECT_EQ(tick_times_ms.back(), 9997u);  // tick 182 at 9996.4 ms
  kit_wait_until_ms(60000);
  EXPECT_EQ(tick_times_ms.size(), 1092u);  // 18.2065 Hz over a minute
}

TEST(Timer, HooksChainInOrderAndComeOffAgain) {
  const TickHandler system = kit_timer_vector();
  ASSERT_NE(system, nullptr);
  system();  // the system's handler is harmless to call

  below_a = kit_timer_vector();
  kit_set_timer_vector(hook_a);
  below_b = kit_timer_vector();
  kit_set_timer_vector(hook_b);
  EXPECT_EQ(below_b, hook_a);
  kit_wait_until_ms(120);  // two ticks
  EXPECT_EQ(order, "BABA");

  kit_set_timer_vector(below_b);  // B removed: A stays
  order.clear();
  kit_wait_until_ms(170);
  EXPECT_EQ(order, "A");

  kit_set_timer_vector(below_a);
  EXPECT_EQ(kit_timer_vector(), system);
  order.clear();
  kit_wait_until_ms(1000);
  EXPECT_EQ(order, "");
}

TEST(Timer, CatchUpAfterAStallIsCapped) {
  below_a = kit_timer_vector();
  kit_set_timer_vector(record_time);
  kit_wait_until_ms(60);
  ASSERT_EQ(tick_times_ms.size(), 1u);
  // The program stops polling for ten seconds (a suspended machine).
  host_wait(10060, false);
  ASSERT_EQ(headless_now_ms(), 10060u);
  kit_poll(false);
  EXPECT_EQ(tick_times_ms.size(), 5u);  // four replayed, not 182
  // Then the ticks run on from the moment of the catch-up.
  kit_wait_until_ms(10060 + 54);
  EXPECT_EQ(tick_times_ms.size(), 5u);
  kit_wait_until_ms(10060 + 55);
  EXPECT_EQ(tick_times_ms.size(), 6u);
}

TEST(Timer, ATickThatWaitsDoesNotRunTheTicksAgain) {
  below_a = kit_timer_vector();
  kit_set_timer_vector([] {
    order += '(';
    kit_wait_until_ms(headless_now_ms() + 200);  // spans several ticks
    order += ')';
    below_a();
  });
  kit_wait_until_ms(300);
  EXPECT_EQ(order.find("(("), std::string::npos) << order;
  EXPECT_EQ(order.front(), '(');
}

}  // namespace
