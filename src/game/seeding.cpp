// Kept apart from start-up so that a test can watch the call.
#include "game/main_loop.h"
#include "rules/state.h"
#include "system/call_record.h"
#include "system/host.h"

void seed_random(int value) {
  const RecordedCall recorded(__func__, value);
  if (value != 0) {
    game.seed = static_cast<uint32_t>(value);
  } else {
    game.seed = static_cast<uint32_t>(host_calendar_seconds()) & 0xFFFFu;
  }
}
