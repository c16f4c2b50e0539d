// The kit's PCX reader, also reachable on bytes in memory (fuzzing, tests).
#pragma once
#include <cstddef>
#include <cstdint>

#include "kit/gfx.h"

// What gfx_load_pcx answers besides 5 (loaded).
enum PcxError : int16_t {
  pcx_bad_argument = -1,  // no Image, or a display other than 5
  pcx_missing = -2,       // no regular file to open, here or in the data folder
  pcx_truncated = -3,     // the file ends before the header or the last scan line
  pcx_not_pcx = -4,       // not a ZSoft header, or an encoding other than run-length
  pcx_bad_size = -5,      // empty, larger than the screen, or line length too short or long
  pcx_bad_format = -6,    // not 4 planes of 1 bit or 1 plane of 4 bits
  pcx_bad_runs = -7,      // a run of length 0, or one that runs past the end of its scan line
};

constexpr int pcx_max_width = screen_width;
constexpr int pcx_max_height = screen_height;

// As gfx_load_pcx, from a file's bytes. On failure the Image is left as it was.
int16_t gfx_load_pcx_bytes(const uint8_t* bytes, size_t size, Image* image);
