// At most so many events a minute for each key (a token, an address), counted in this process.
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

constexpr int64_t rate_window_ms = 60000;

class RateLimit {
 public:
  // 0 allows everything.
  explicit RateLimit(int per_minute) : per_minute_(per_minute) {}
  // Counts the event and answers 0, or the whole seconds to wait before the key may come again
  // (the event not counted).
  int64_t take(const std::string& key, int64_t now_ms);

 private:
  void forget_quiet_keys(int64_t now_ms);
  int per_minute_;
  std::mutex guard_;
  std::unordered_map<std::string, std::deque<int64_t>> recent_;
  int64_t last_sweep_ms_ = 0;
};
