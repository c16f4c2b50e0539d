// What a recorded game is pinned by: its figures from the rules alone, and the last frame of
// its playback in the (headless) window.
#pragma once
#include <cstdint>
#include <string>

#include "game/main_loop.h"
#include "game/program.h"
#include "hosts/headless/host_headless.h"
#include "kit/gfx.h"

// FNV-1a over the colour indices of the last frame shown.
inline uint64_t last_frame_hash() {
  const uint8_t* frame = headless_frame();
  uint64_t hash = 14695981039346656037ull;
  for (int i = 0; i < screen_width * screen_height; ++i) {
    hash = (hash ^ frame[i]) * 1099511628211ull;
  }
  return hash;
}

// The whole program playing the file back, to its end; the hash of what it showed last.
inline std::string played_frame_hash(const std::string& path) {
  headless_reset();
  headless_set_data_dir(SKRANDEL_SOURCE_DIR "/data");
  GameOptions options;
  options.replay = path;
  if (program_main(options) != 0) return "refused";
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(last_frame_hash()));
  return text;
}
