#include "kit/pcx.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "kit/gfx.h"
#include "kit/private/bit_bytes.h"
#include "system/host.h"
#include "system/path_separator.h"
#include "system/regular_file.h"

namespace {

constexpr size_t header_size = 128;
// Room for the even padding some writers add; a longer line is not a picture of ours.
constexpr int max_bytes_per_line = 1024;

int read16(const uint8_t* at) { return at[0] | (at[1] << 8); }

// The largest file a picture we accept can need: every byte of every line written as a run of
// one. Nothing past it is read, whatever the file's size.
constexpr size_t max_file_size = header_size + 2 * 4 * max_bytes_per_line * pcx_max_height;

// A name with a root (an absolute path) is never looked for in the data folder.
FileRead read_picture(const std::string& file_name, std::vector<uint8_t>& bytes) {
  const FileRead here = system_read_regular_file(file_name, max_file_size, bytes);
  if (here != FileRead::absent || std::filesystem::path(file_name).has_root_path()) return here;
  const std::string dir = host_data_dir();
  if (dir.empty()) return FileRead::absent;
  return system_read_regular_file(dir + system_path_separator + file_name, max_file_size, bytes);
}

// Eight pixels at once: each plane's byte spread to a bit a pixel, shifted to its plane's
// place. No byte of the sum passes 15, so none carries into the next.
uint64_t joined_octet(const uint8_t* line, int bytes_per_line, int octet) {
  uint64_t pixels = 0;
  for (int p = 0; p < 4; ++p) pixels |= kit_bit_bytes(line[p * bytes_per_line + octet]) << p;
  return pixels;
}

void join_planes(const uint8_t* line, int bytes_per_line, int width, uint8_t* row) {
  const int whole = width / 8;
  for (int octet = 0; octet < whole; ++octet) {
    const uint64_t pixels = joined_octet(line, bytes_per_line, octet);
    std::memcpy(row + 8 * octet, &pixels, sizeof pixels);
  }
  if (width % 8 != 0) {
    const uint64_t pixels = joined_octet(line, bytes_per_line, whole);
    std::memcpy(row + 8 * whole, &pixels, static_cast<size_t>(width % 8));
  }
}

void split_pairs(const uint8_t* line, int width, uint8_t* row) {
  for (int x = 0; x < width; ++x) {
    const uint8_t pair = line[x / 2];
    row[x] = x % 2 ? (pair & 0x0F) : (pair >> 4);
  }
}

}  // namespace

PcxResult kit_load_pcx_bytes(const uint8_t* bytes, size_t size, Image& image) {
  if (!bytes || size < header_size) return PcxResult::truncated;
  if (bytes[0] != 0x0A || bytes[2] != 1) return PcxResult::not_pcx;
  const int bits = bytes[3], planes = bytes[65];
  const int x_min = read16(bytes + 4), y_min = read16(bytes + 6);
  const int x_max = read16(bytes + 8), y_max = read16(bytes + 10);
  const int bytes_per_line = read16(bytes + 66);
  const bool four_planes = bits == 1 && planes == 4;
  if (!four_planes && !(bits == 4 && planes == 1)) return PcxResult::bad_format;
  if (x_max < x_min || y_max < y_min) return PcxResult::bad_size;
  const int width = x_max - x_min + 1, height = y_max - y_min + 1;
  if (width > pcx_max_width || height > pcx_max_height) return PcxResult::bad_size;
  if (bytes_per_line < (width * bits + 7) / 8 || bytes_per_line > max_bytes_per_line)
    return PcxResult::bad_size;

  // One scan line holds every plane's bytes in turn; a run may cross from one plane to the
  // next but never into the following scan line.
  const size_t line_size = static_cast<size_t>(planes * bytes_per_line);
  std::vector<uint8_t> line(line_size);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  size_t at = header_size;
  for (int y = 0; y < height; ++y) {
    size_t filled = 0;
    while (filled < line_size) {
      if (at >= size) return PcxResult::truncated;
      uint8_t value = bytes[at++];
      if ((value & 0xC0) != 0xC0) {
        line[filled++] = value;
        continue;
      }
      const size_t run = value & 0x3F;
      if (at >= size) return PcxResult::truncated;
      value = bytes[at++];
      if (run == 0 || run > line_size - filled) return PcxResult::bad_runs;
      std::fill_n(&line[filled], run, value);
      filled += run;
    }
    uint8_t* row = &pixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
    if (four_planes) {
      join_planes(line.data(), bytes_per_line, width, row);
    } else {
      split_pairs(line.data(), width, row);
    }
  }
  image.x1 = 0;
  image.y1 = 0;
  image.x2 = width - 1;
  image.y2 = height - 1;
  image.pixels = std::move(pixels);
  return PcxResult::loaded;
}

PcxResult kit_load_pcx(const std::string& file_name, Image& image) {
  const std::span<const uint8_t> builtin = host_builtin_file(file_name.c_str());
  if (!builtin.empty()) return kit_load_pcx_bytes(builtin.data(), builtin.size(), image);
  std::vector<uint8_t> bytes;
  const FileRead read = read_picture(file_name, bytes);
  if (read == FileRead::absent) return PcxResult::missing;
  if (read == FileRead::failed) return PcxResult::truncated;
  return kit_load_pcx_bytes(bytes.data(), bytes.size(), image);
}

void kit_free_image(Image& image) {
  image = Image{};
  image.pixels.shrink_to_fit();
}
