// The kit's PCX reader, also reachable on bytes in memory (fuzzing, tests).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/gfx.h"

enum class PcxResult {
  loaded,
  missing,     // no regular file to open, here or in the data folder
  truncated,   // the file ends before the header or the last scan line
  not_pcx,     // not a ZSoft header, or an encoding other than run-length
  bad_size,    // empty, larger than the screen, or line length too short or long
  bad_format,  // not 4 planes of 1 bit or 1 plane of 4 bits
  bad_runs,    // a run of length 0, or one that runs past the end of its scan line
};

constexpr int pcx_max_width = screen_width;
constexpr int pcx_max_height = screen_height;

// Reads a picture from the file, or when the name has no root and no such file is here, from
// the data folder. On failure the Image is left as it was.
PcxResult kit_load_pcx(const std::string& file_name, Image& image);
// As kit_load_pcx, from a file's bytes.
PcxResult kit_load_pcx_bytes(const uint8_t* bytes, size_t size, Image& image);
