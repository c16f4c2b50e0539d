/*
 * Encodes a picture of palette indices 0 to 15 as a PCX image in memory and can write it to disk.
 * pcx_encode checks its input, fills a 128-byte header, then packs each row plane by plane into
 * one reused line buffer and appends its run-length form. An empty result is its only sign of
 * refusal, and pcx_write tests for it before opening the file, so bad input leaves an existing
 * file untouched.
 */
#include "pcx_writer.h"

#include <algorithm>
#include <cstdio>

namespace {

// The standard 16 colours in 8-bit components, for readers that use the header's palette.
constexpr uint8_t header_palette[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

// Stores the low byte first, over bytes that must already exist.
void put16(std::vector<uint8_t>& out, size_t at, int value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Runs stay inside one plane's bytes of one scan line, as the format's readers expect.
void encode_run_length(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const uint8_t value = bytes[at];
    size_t run = 1;
    while (at + run < bytes.size() && run < 63 && bytes[at + run] == value) ++run;
    // A count byte has its top two bits set and the length in the low six, hence the limit of 63.
    // Five zeros become C5 00. A lone C3 needs C1 C3, or it would be read as a count; a lone 12 is
    // stored as it is.
    if (run > 1 || (value & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
    out.push_back(value);
    at += run;
  }
}

}  // namespace

std::vector<uint8_t> pcx_encode(int width, int height, const uint8_t* indices, bool four_planes) {
  if (!indices || width < 1 || height < 1 || width > 65535 || height > 65535) return {};
  const size_t pixel_count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // A larger index would spill into the neighbouring pixel's half byte or lose its high bits in
  // the planes.
  for (size_t i = 0; i < pixel_count; ++i) {
    if (indices[i] > 15) return {};
  }
  const int planes = four_planes ? 4 : 1;
  const int bits = four_planes ? 1 : 4;
  int bytes_per_line = (width * bits + 7) / 8;
  // At one bit per pixel, width 68 needs 9 bytes and is padded to 10.
  bytes_per_line += bytes_per_line % 2;  // the format keeps lines an even number of bytes
  if (bytes_per_line > 65535) return {};

  std::vector<uint8_t> out(128, 0);
  out[0] = 0x0A;  // ZSoft
  out[1] = 5;     // version 3.0 and later
  out[2] = 1;     // run-length encoded
  out[3] = static_cast<uint8_t>(bits);
  // The header holds the last column and row, so a width of 120 is stored as 119.
  put16(out, 8, width - 1);
  put16(out, 10, height - 1);
  put16(out, 12, 72);
  put16(out, 14, 72);
  for (int entry = 0; entry < 16; ++entry) {
    for (int component = 0; component < 3; ++component) {
      out[static_cast<size_t>(16 + entry * 3 + component)] = header_palette[entry][component];
    }
  }
  out[65] = static_cast<uint8_t>(planes);
  put16(out, 66, bytes_per_line);
  put16(out, 68, 1);  // colour

  std::vector<uint8_t> plane(static_cast<size_t>(bytes_per_line));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = indices + static_cast<size_t>(y) * static_cast<size_t>(width);
    // Plane p collects bit p of every index, leftmost pixel in the highest bit: x 10 is bit 0x20
    // of byte 1. Clearing the buffer first matters because pixels are only ORed in.
    for (int p = 0; p < planes; ++p) {
      std::fill(plane.begin(), plane.end(), 0);
      for (int x = 0; x < width; ++x) {
        if (four_planes) {
          if (row[x] & (1 << p))
            plane[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        } else {
          plane[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 ? row[x] : row[x] << 4);
        }
      }
      encode_run_length(out, plane);
    }
  }
  return out;
}

bool pcx_write(const char* path, int width, int height, const uint8_t* indices, bool four_planes) {
  const std::vector<uint8_t> bytes = pcx_encode(width, height, indices, four_planes);
  if (bytes.empty() || !path) return false;
  FILE* file = fopen(path, "wb");
  if (!file) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose runs even after a short write, and its result counts because buffered data may fail
  // only then.
  return fclose(file) == 0 && written;
}
