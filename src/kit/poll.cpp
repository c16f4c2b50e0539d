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
constexpr uint64_t tick_period_ms = tick_ms_times_pit_hz / pit_hz;
// After a stall (a suspended machine, a debugger) only a few ticks are replayed.
constexpr uint64_t max_catch_up_ticks = 4;
// The ticks slept through while the picture could not be seen are all run once it can, so that
// its colours and the random sequence come out as if they had run on time; only an absence of
// more than this (about 16 hours) counts as a stall.
constexpr uint64_t max_hidden_catch_up_ticks = uint64_t{1} << 20;

std::atomic<bool> quit_requested{false};
uint32_t input_serial = 0;
// The input serial when an idle poll last gave its caller back control: what arrived after it
// may lie unread in a buffer that the caller looked at before it came.
uint32_t serial_handed_to_caller = 0;

uint64_t tick_base_ms = 0;  // the ticks are counted from here
uint64_t ticks_since_base = 0;
bool running_ticks = false;
bool wake_every_tick = false;
bool slept_hidden = false;  // since the ticks last ran

bool pointer_visible = false;  // what the mouse driver last said
bool presented_once = false;
bool presented_pointer = false;
// The last round found nothing, and nothing has been asked of the host since.
bool last_round_quiet = false;

// Queries in a row that found nothing new with nothing else happening in between; a game
// loop does at most a few (key waiting, mouse state, press count) before it draws.
unsigned quiet_queries = 0;
constexpr unsigned spinning_after_queries = 3;

uint64_t tick_due_ms(uint64_t tick) {
  return tick_base_ms + (tick * tick_ms_times_pit_hz + pit_hz - 1) / pit_hz;
}

uint64_t ticks_to_work() {
  if (wake_every_tick) return 1;
  const TickWork work = kit_timer_work();
  return work ? std::max<uint32_t>(work(), 1) : 1;
}

// When to wake for the ticks: at the first one with work, and never while the picture cannot
// be seen. A tick that is due but cannot run yet (a hook is waiting inside its tick) does not
// shorten the sleep.
uint64_t next_wake_ms() {
  if (!host_picture_shown()) {
    slept_hidden = true;
    return host_wait_forever;
  }
  const uint64_t ticks = ticks_to_work();
  if (ticks == tick_work_never) return host_wait_forever;
  const uint64_t now_ms = host_now_ms();
  const uint64_t tick_ms = tick_due_ms(ticks_since_base + ticks);
  if (tick_ms > now_ms) return tick_ms;
  return running_ticks ? now_ms + tick_period_ms : now_ms;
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
  // Ticks without work are slept through on purpose: only a delay past the first tick that
  // has work is a stall.
  const uint64_t idle_ticks = std::min(ticks_to_work(), pending) - 1;
  const uint64_t allowed =
      std::min(slept_hidden ? max_hidden_catch_up_ticks : idle_ticks + max_catch_up_ticks,
               max_hidden_catch_up_ticks);
  slept_hidden = false;
  const bool stalled = pending > allowed;
  if (stalled) pending = allowed;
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

// What is drawn waits while the picture cannot be seen, and is shown with its latest colours.
bool present_if_changed() {
  if (!host_picture_shown()) return false;
  const bool changed = kit_take_changed();
  const bool pointer = pointer_visible;
  if (!changed && presented_once && pointer == presented_pointer) return false;
  host_present(kit_framebuffer(), kit_palette(), pointer);
  presented_once = true;
  presented_pointer = pointer;
  return true;
}

bool unshown_changes() {
  return kit_changed() || !presented_once || pointer_visible != presented_pointer;
}

// One round: true when anything happened (input arrived or a new frame was shown).
bool poll_round() {
  const uint32_t before = input_serial;
  host_pump();
  run_due_ticks();
  const bool presented = present_if_changed();
  const bool input_came = input_serial != before;
  // Every query looks again before any of them may sleep.
  if (input_came) quiet_queries = 0;
  const bool happened = presented || input_came;
  last_round_quiet = !happened;
  return happened;
}

// A round, unless the last one found nothing and nothing was drawn since: the host's wait
// returns at once for whatever arrived meanwhile, so one pump a wake is enough.
bool round_unless_fresh() {
  if (last_round_quiet && !(host_picture_shown() && unshown_changes())) return false;
  return poll_round();
}

// Input that the host hands over while it waits counts as that of a round.
void wait_on_host(uint64_t deadline_ms, bool for_input) {
  const uint32_t before = input_serial;
  last_round_quiet = false;
  host_wait(deadline_ms, for_input);
  if (input_serial != before) quiet_queries = 0;
}

void sleep_for_input() { wait_on_host(next_wake_ms(), true); }

}  // namespace

void kit_poll(bool idle) {
  if (!idle) {
    poll_round();
    return;
  }
  // Input that came since the caller last had control (in one of its own queries, say) is
  // its to read first: no sleep with a key already waiting.
  const bool unread_input = input_serial != serial_handed_to_caller;
  if (!round_unless_fresh() && !unread_input) {
    sleep_for_input();
    poll_round();
  }
  serial_handed_to_caller = input_serial;
}

void kit_wait_until_ms(uint64_t deadline_ms) {
  quiet_queries = 0;  // a caller that waits is not spinning
  for (;;) {
    poll_round();
    if (quit_requested.load()) return;
    if (host_now_ms() >= deadline_ms) return;
    wait_on_host(std::min(deadline_ms, next_wake_ms()), false);
  }
}

uint64_t kit_now_ms() { return host_now_ms(); }

bool kit_quit_requested() { return quit_requested.load(); }

void kit_request_quit() { quit_requested.store(true); }

void kit_host_quit() {
  quit_requested.store(true);
  kit_poll_note_input();
}

void kit_set_pointer_visible(bool visible) { pointer_visible = visible; }

void kit_poll_note_input() { ++input_serial; }

void kit_poll_for_query(bool answer_waiting) {
  if (round_unless_fresh()) {
    quiet_queries = 0;
    return;
  }
  if (answer_waiting || quiet_queries < spinning_after_queries) return;
  sleep_for_input();
  poll_round();
  // Whatever woke it (input, a quit request, a tick) is the caller's to act on before the
  // next sleep: a loop that steps while a button is held takes one step a wake, however many
  // queries it asks on the way.
  quiet_queries = 0;
}

void kit_poll_query_result(bool found_new) {
  if (found_new) {
    quiet_queries = 0;
  } else if (quiet_queries < 1000) {
    ++quiet_queries;
  }
}

void kit_poll_wake_for_every_tick(bool every_tick) { wake_every_tick = every_tick; }

void kit_poll_restart() {
  tick_base_ms = host_now_ms();
  ticks_since_base = 0;
  slept_hidden = false;
  serial_handed_to_caller = input_serial;
  presented_once = false;
  last_round_quiet = false;
  quiet_queries = 0;
}
