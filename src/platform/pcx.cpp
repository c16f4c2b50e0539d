#include "platform/pcx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/host.h"

namespace {

constexpr size_t header_size = 128;
// Room for the even padding some writers add; a longer line is not a picture of ours.
constexpr int max_bytes_per_line = 1024;

int read16(const uint8_t* at) { return at[0] | (at[1] << 8); }

// The largest file a picture we accept can need: every byte of every line written as a run of
// one. Nothing past it is read, whatever the file's size.
constexpr size_t max_file_size = header_size + 2 * 4 * max_bytes_per_line * pcx_max_height;

// Opens without waiting (a FIFO by that name would hold the open, and then the read, for good)
// and keeps only a regular file, as the opened handle says.
int open_regular(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int open_picture(const char* file_name) {
  const int fd = open_regular(file_name);
  if (fd >= 0 || file_name[0] == '/') return fd;
  const std::string dir = host_data_dir();
  if (dir.empty()) return -1;
  const std::string path = dir + "/" + file_name;
  return open_regular(path.c_str());
}

bool read_capped(int fd, std::vector<uint8_t>& bytes) {
  uint8_t buffer[16384];
  while (bytes.size() < max_file_size) {
    const size_t want = std::min(sizeof buffer, max_file_size - bytes.size());
    const ssize_t got = ::read(fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return true;
}

}  // namespace

int16_t gfx_load_pcx_bytes(const uint8_t* bytes, size_t size, Image* image) {
  if (!image) return pcx_bad_argument;
  if (!bytes || size < header_size) return pcx_truncated;
  if (bytes[0] != 0x0A || bytes[2] != 1) return pcx_not_pcx;
  const int bits = bytes[3], planes = bytes[65];
  const int x_min = read16(bytes + 4), y_min = read16(bytes + 6);
  const int x_max = read16(bytes + 8), y_max = read16(bytes + 10);
  const int bytes_per_line = read16(bytes + 66);
  const bool four_planes = bits == 1 && planes == 4;
  if (!four_planes && !(bits == 4 && planes == 1)) return pcx_bad_format;
  if (x_max < x_min || y_max < y_min) return pcx_bad_size;
  const int width = x_max - x_min + 1, height = y_max - y_min + 1;
  if (width > pcx_max_width || height > pcx_max_height) return pcx_bad_size;
  if (bytes_per_line < (width * bits + 7) / 8 || bytes_per_line > max_bytes_per_line)
    return pcx_bad_size;

  // One scan line holds every plane's bytes in turn; a run may cross from one plane to the
  // next but never into the following scan line.
  const size_t line_size = static_cast<size_t>(planes * bytes_per_line);
  std::vector<uint8_t> line(line_size);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  size_t at = header_size;
  for (int y = 0; y < height; ++y) {
    size_t filled = 0;
    while (filled < line_size) {
      if (at >= size) return pcx_truncated;
      uint8_t value = bytes[at++];
      size_t run = 1;
      if ((value & 0xC0) == 0xC0) {
        run = value & 0x3F;
        if (at >= size) return pcx_truncated;
        value = bytes[at++];
        if (run == 0 || run > line_size - filled) return pcx_bad_runs;
      }
      for (size_t i = 0; i < run; ++i) line[filled++] = value;
    }
    uint8_t* row = &pixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
    for (int x = 0; x < width; ++x) {
      if (four_planes) {
        uint8_t index = 0;
        for (int p = 0; p < 4; ++p) {
          const uint8_t plane_byte = line[static_cast<size_t>(p * bytes_per_line + x / 8)];
          if (plane_byte & (0x80 >> (x % 8))) index = static_cast<uint8_t>(index | (1 << p));
        }
        row[x] = index;
      } else {
        const uint8_t pair = line[static_cast<size_t>(x / 2)];
        row[x] = x % 2 ? (pair & 0x0F) : (pair >> 4);
      }
    }
  }
  image->x1 = 0;
  image->y1 = 0;
  image->x2 = static_cast<int16_t>(width - 1);
  image->y2 = static_cast<int16_t>(height - 1);
  image->pixels = std::move(pixels);
  return 5;
}

int16_t gfx_load_pcx(int16_t, const char* file_name, Image* image, int16_t display) {
  if (!image || !file_name || display != 5) return pcx_bad_argument;
  const int fd = open_picture(file_name);
  if (fd < 0) return pcx_missing;
  std::vector<uint8_t> bytes;
  const bool read_ok = read_capped(fd, bytes);
  ::close(fd);
  if (!read_ok) return pcx_truncated;
  return gfx_load_pcx_bytes(bytes.data(), bytes.size(), image);
}

int16_t gfx_free_image(Image* image) {
  if (!image) return -1;
  *image = Image{};
  image->pixels.shrink_to_fit();
  return 0;
}
