// A small PNG writer for captured frames: 8-bit indexed colour, stored (uncompressed) deflate.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t kit_png_crc32(const uint8_t* bytes, size_t length);
uint32_t kit_png_adler32(const uint8_t* bytes, size_t length);

// Writes width x height colour indices with a palette of palette_size entries of 6-bit
// components (shown as (c * 255 + 31) / 63). False when the file cannot be written or an
// argument is unusable.
bool kit_png_write_indexed(const char* path, int width, int height, const uint8_t* indices,
                           const uint8_t (*palette)[3], int palette_size);
