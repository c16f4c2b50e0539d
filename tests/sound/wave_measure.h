// Measures rendered audio the way one would with an oscilloscope: where sounds start and end,
// and their pitch from zero crossings.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

struct MeasuredSound {
  size_t onset = 0;  // first loud sample
  size_t end = 0;    // one past the last loud sample
  double frequency_hz = 0;
  int crossings = 0;
};

inline int peak_of(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(s[i]));
  return peak;
}

// Sign changes between from and to, ignoring exact zeros; positions of the sample after each.
inline std::vector<size_t> zero_crossings(const std::vector<int16_t>& s, size_t from, size_t to) {
  std::vector<size_t> at;
  int sign = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) {
    int now = s[i] > 0 ? 1 : s[i] < 0 ? -1 : 0;
    if (now == 0) continue;
    if (sign != 0 && now != sign) at.push_back(i);
    sign = now;
  }
  return at;
}

// Pitch from the crossings strictly inside [from, to): two per period.
inline double crossing_frequency_hz(const std::vector<int16_t>& s, size_t from, size_t to,
                                    int rate_hz, int* count = nullptr) {
  std::vector<size_t> at = zero_crossings(s, from, to);
  if (count) *count = static_cast<int>(at.size());
  if (at.size() < 3) return 0;
  double span = static_cast<double>(at.back() - at.front()) / rate_hz;
  return static_cast<double>(at.size() - 1) / (2 * span);
}

// Sounds separated by at least gap_ms of samples below threshold (a share of the peak). The
// pitch is taken away from the edges, where the fades and the filter's settling are.
inline std::vector<MeasuredSound> measure_sounds(const std::vector<int16_t>& s, int rate_hz,
                                                 double threshold_share = 0.03, double gap_ms = 5) {
  std::vector<MeasuredSound> sounds;
  const int threshold = std::max(1, static_cast<int>(peak_of(s) * threshold_share));
  const size_t gap = static_cast<size_t>(gap_ms * rate_hz / 1000);
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::abs(s[i]) <= threshold) ++i;
    if (i >= s.size()) break;
    MeasuredSound sound;
    sound.onset = i;
    size_t last_loud = i;
    while (i < s.size() && i - last_loud <= gap) {
      if (std::abs(s[i]) > threshold) last_loud = i;
      ++i;
    }
    sound.end = last_loud + 1;
    const size_t margin_in = static_cast<size_t>(0.002 * rate_hz);
    const size_t margin_out = static_cast<size_t>(0.007 * rate_hz);
    if (sound.end > sound.onset + margin_in + margin_out)
      sound.frequency_hz = crossing_frequency_hz(s, sound.onset + margin_in, sound.end - margin_out,
                                                 rate_hz, &sound.crossings);
    sounds.push_back(sound);
    i = sound.end;
  }
  return sounds;
}
