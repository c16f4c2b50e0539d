// The SDL host's clock and the timing trace that bench/ reads.
#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "hosts/sdl/private/sdl_host.h"

namespace sdl_host {

const Clock::time_point start_time = Clock::now();

namespace {

constexpr const char* idle_event = "idle";
const char* last_event = nullptr;
// Waits for input in a row with no input nor other wait between: one alone may be a passing
// look at the keys (emptying them, say), two are the program waiting for the player.
int input_waits = 0;

}  // namespace

long long clock_us(Clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
}

FILE* timing_log() {
  static FILE* const file = [] {
    const char* path = std::getenv("SKRANDEL_TIMING_LOG");
    return path && *path ? std::fopen(path, "a") : nullptr;
  }();
  return file;
}

void timing_note_aside(const char* event, unsigned long long value) {
  FILE* log = timing_log();
  if (!log) return;
  std::fprintf(log, "%lld %s %llu\n", clock_us(Clock::now()), event, value);
  std::fflush(log);  // each line as it happens (Windows has no line buffering)
}

void timing_note(const char* event, unsigned long long value) {
  if (!timing_log()) return;
  timing_note_aside(event, value);
  last_event = event;
}

void timing_note_input(const char* event, unsigned long long value) {
  input_waits = 0;
  timing_note(event, value);
}

void timing_note_wait(bool for_input) {
  input_waits = for_input ? std::min(input_waits + 1, 2) : 0;
  if (input_waits >= 2 && last_event != idle_event) timing_note(idle_event, 0);
}

}  // namespace sdl_host

using namespace sdl_host;

uint64_t host_now_ms() {
  const auto elapsed = Clock::now() - start_time;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

int64_t host_calendar_seconds() { return static_cast<int64_t>(time(nullptr)); }
