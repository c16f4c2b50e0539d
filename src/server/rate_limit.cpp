/*
 * Limits events by a sliding window: each key keeps the times of its counted events, oldest first,
 * and one mutex guards the whole table.
 */
#include "server/rate_limit.h"

int64_t RateLimit::take(const std::string& key, int64_t now_ms) {
  if (per_minute_ <= 0) return 0;
  const std::lock_guard<std::mutex> lock(guard_);
  forget_quiet_keys(now_ms);
  std::deque<int64_t>& times = recent_[key];
  while (!times.empty() && times.front() <= now_ms - rate_window_ms) times.pop_front();
  if (times.size() >= static_cast<size_t>(per_minute_)) {
    // Rounded up, so a refusal never answers 0, which means allowed: 500 ms left gives 1499 / 1000
    // = 1.
    const int64_t wait_ms = times.front() + rate_window_ms - now_ms;
    return (wait_ms + 999) / 1000;
  }
  times.push_back(now_ms);
  return 0;
}

// Keys with nothing in the last minute go, so the table holds only the last minute's callers.
void RateLimit::forget_quiet_keys(int64_t now_ms) {
  // The sweep walks every key, so it runs at most once a window.
  if (now_ms - last_sweep_ms_ < rate_window_ms) return;
  last_sweep_ms_ = now_ms;
  for (auto entry = recent_.begin(); entry != recent_.end();) {
    if (entry->second.empty() || entry->second.back() <= now_ms - rate_window_ms) {
      entry = recent_.erase(entry);
    } else {
      ++entry;
    }
  }
}
