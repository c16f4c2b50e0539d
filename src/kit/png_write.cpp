/*
 * Assembles a complete PNG in one byte vector and opens the target file only when that is
 * finished, so unusable arguments leave the disk untouched. Chunks go in the order the format
 * requires, with the palette ahead of the picture data, and one helper frames each with its length
 * and CRC. The rows are gathered with their filter bytes first and then wrapped as a zlib stream,
 * whose checksum covers those rows and not the block headers between them.
 */
#include "kit/png_write.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

// Entry n is what byte n leaves after eight shifts, low bit first, so the CRC loop needs one
// lookup a byte.
std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// High byte first, as PNG fields and the zlib checksum are stored.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 24));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void put_chunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the CRC covers the type and the data but not the
  // length.
  const size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, kit_png_crc32(out.data() + type_at, out.size() - type_at));
}

uint8_t eight_bit(uint8_t six_bit) {
  const unsigned c = six_bit > 63 ? 63u : six_bit;
  // Adding 31 rounds to the nearest value: 63 gives 255, and 32 gives 8191 / 63 = 130.
  return static_cast<uint8_t>((c * 255 + 31) / 63);
}

}  // namespace

uint32_t kit_png_crc32(const uint8_t* bytes, size_t length) {
  static const std::array<uint32_t, 256> table = make_crc_table();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t kit_png_adler32(const uint8_t* bytes, size_t length) {
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < length; ++i) {
    // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half of the
    // result.
    a = (a + bytes[i]) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

bool kit_png_write_indexed(const char* path, int width, int height, const uint8_t* indices,
                           const uint8_t (*palette)[3], int palette_size) {
  if (!path || !indices || !palette || width <= 0 || height <= 0 || palette_size < 1 ||
      palette_size > 256) {
    return false;
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  std::vector<uint8_t> header;
  put_u32(header, static_cast<uint32_t>(width));
  put_u32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, indexed, deflate, filter 0, no interlace
  put_chunk(png, "IHDR", header);

  std::vector<uint8_t> colours;
  for (int i = 0; i < palette_size; ++i) {
    for (int c = 0; c < 3; ++c) colours.push_back(eight_bit(palette[i][c]));
  }
  put_chunk(png, "PLTE", colours);

  // Each row: filter type 0, then the indices (clamped to the palette).
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      const uint8_t index = indices[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
      raw.push_back(index < palette_size ? index : 0);
    }
  }

  // zlib stream of stored blocks of at most 65535 bytes.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  do {
    // A 640 x 480 picture has 480 * 641 = 307680 raw bytes: four full blocks and a last one of
    // 45540.
    const size_t block = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + block == raw.size();
    z.push_back(last ? 1 : 0);
    // The block's length goes low byte first, followed by its complement, which a reader checks it
    // against.
    z.push_back(static_cast<uint8_t>(block));
    z.push_back(static_cast<uint8_t>(block >> 8));
    z.push_back(static_cast<uint8_t>(~block));
    z.push_back(static_cast<uint8_t>(~block >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
             raw.begin() + static_cast<std::ptrdiff_t>(at + block));
    at += block;
  } while (at < raw.size());
  put_u32(z, kit_png_adler32(raw.data(), raw.size()));
  put_chunk(png, "IDAT", z);
  put_chunk(png, "IEND", {});

  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}
