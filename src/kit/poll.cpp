// The kit's poll: pumps the host, runs the timer ticks that fell due and presents the frame.
#include "kit/poll.h"

#include <algorithm>
#include <atomic>

#include "kit/gfx.h"
#include "kit/poll_pacing.h"
#include "kit/timer.h"
#include "system/host.h"

namespace {

// The PC's timer: 1193182 Hz divided by 65536, about 18.2 ticks a second.
constexpr uint64_t pit_hz = 1193182;
constexpr uint64_t pit_divisor = 65536;
constexpr uint64_t tick_ms_times_pit_hz = pit_divisor * 1000;
// After a stall (a suspended machine, a debugger) only a few ticks are replayed.
constexpr uint64_t max_catch_up_ticks = 4;

std::atomic<bool> quit_requested{false};
uint32_t input_serial = 0;

uint64_t tick_base_ms = 0;  // the ticks are counted from here
uint64_t ticks_since_base = 0;
bool running_ticks = false;

bool pointer_visible = false;  // what the mouse driver last said
bool presented_once = false;
bool presented_pointer = false;

// Queries in a row that found nothing new with nothing else happening in between; a game
// loop does at most a few (key waiting, mouse state, press count) before it draws.
unsigned quiet_queries = 0;
constexpr unsigned spinning_after_queries = 3;

uint64_t tick_due_ms(uint64_t tick) {
  return tick_base_ms + (tick * tick_ms_times_pit_hz + pit_hz - 1) / pit_hz;
}

// When to wake for the next tick. A tick that is already due but cannot run yet (a hook is
// waiting inside its tick) does not shorten the sleep.
uint64_t next_wake_ms() {
  const uint64_t now_ms = host_now_ms();
  const uint64_t tick_ms = tick_due_ms(ticks_since_base + 1);
  return tick_ms > now_ms ? tick_ms : now_ms + tick_ms_times_pit_hz / pit_hz;
}

void run_due_ticks() {
  if (running_ticks) return;  // a hook that waits must not run the ticks again
  const uint64_t now_ms = host_now_ms();
  if (now_ms < tick_base_ms) {  // a host clock that was set back
    tick_base_ms = now_ms;
    ticks_since_base = 0;
    return;
  }
  const uint64_t due = (now_ms - tick_base_ms) * pit_hz / tick_ms_times_pit_hz;
  if (due <= ticks_since_base) return;
  uint64_t pending = due - ticks_since_base;
  const bool stalled = pending > max_catch_up_ticks;
  if (stalled) pending = max_catch_up_ticks;
  running_ticks = true;
  for (uint64_t i = 0; i < pending; ++i) {
    ++ticks_since_base;
    TickHandler handler = kit_timer_vector();
    if (handler) handler();
  }
  running_ticks = false;
  if (stalled) {
    tick_base_ms = now_ms;
    ticks_since_base = 0;
  }
}

bool present_if_changed() {
  const bool changed = kit_take_changed();
  const bool pointer = pointer_visible;
  if (!changed && presented_once && pointer == presented_pointer) return false;
  host_present(kit_framebuffer(), kit_palette(), pointer);
  presented_once = true;
  presented_pointer = pointer;
  return true;
}

// One round: true when anything happened (input arrived or a new frame was shown).
bool poll_round() {
  const uint32_t before = input_serial;
  host_pump();
  run_due_ticks();
  const bool presented = present_if_changed();
  return presented || input_serial != before;
}

}  // namespace

void kit_poll(bool idle) {
  if (poll_round() || !idle) return;
  host_wait(next_wake_ms(), true);
  poll_round();
}

void kit_wait_until_ms(uint64_t deadline_ms) {
  quiet_queries = 0;  // a caller that waits is not spinning
  for (;;) {
    poll_round();
    if (quit_requested.load()) return;
    if (host_now_ms() >= deadline_ms) return;
    host_wait(std::min(deadline_ms, next_wake_ms()), false);
  }
}

uint64_t kit_now_ms() { return host_now_ms(); }

bool kit_quit_requested() { return quit_requested.load(); }

void kit_request_quit() { quit_requested.store(true); }

void host_input_quit() {
  quit_requested.store(true);
  kit_poll_note_input();
}

void kit_set_pointer_visible(bool visible) { pointer_visible = visible; }

void kit_poll_note_input() { ++input_serial; }

void kit_poll_for_query() {
  if (poll_round()) {
    quiet_queries = 0;
    return;
  }
  if (quiet_queries < spinning_after_queries) return;
  const uint32_t before = input_serial;
  host_wait(next_wake_ms(), true);
  poll_round();
  if (input_serial != before) quiet_queries = 0;  // woken by input (or a quit request)
}

void kit_poll_query_result(bool found_new) {
  if (found_new) {
    quiet_queries = 0;
  } else if (quiet_queries < 1000) {
    ++quiet_queries;
  }
}
