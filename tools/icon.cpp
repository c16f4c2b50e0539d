// Makes the desktop icon: the Grindle of the icon sheet, three times its size, on the
// board's grey.   skrandel-icon icons.pcx skrandel.png|skrandel.ico
// An .ico holds the same PNG behind an icon directory of one entry, as Windows reads it.
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "game/main_loop.h"
#include "kit/gfx.h"
#include "kit/pcx.h"
#include "kit/png_write.h"

namespace {

constexpr int icon_size = 64;

std::vector<uint8_t> read_file(const char* path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* file = std::fopen(path, "rb")) {
    int c = 0;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
  }
  return bytes;
}

void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Rewrites the PNG at path as an icon file holding it.
bool wrap_png_as_ico(const char* path) {
  const std::vector<uint8_t> png = read_file(path);
  if (png.empty()) return false;
  constexpr uint32_t directory_bytes = 6 + 16;
  std::vector<uint8_t> ico;
  put_le(ico, 0, 2);  // reserved
  put_le(ico, 1, 2);  // an icon, not a cursor
  put_le(ico, 1, 2);  // one image
  ico.push_back(icon_size);
  ico.push_back(icon_size);
  ico.push_back(0);    // not a palette image in the directory's sense
  ico.push_back(0);    // reserved
  put_le(ico, 1, 2);   // colour planes
  put_le(ico, 32, 2);  // bits per pixel once decoded
  put_le(ico, static_cast<uint32_t>(png.size()), 4);
  put_le(ico, directory_bytes, 4);
  ico.insert(ico.end(), png.begin(), png.end());
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(ico.data(), 1, ico.size(), file) == ico.size();
  return std::fclose(file) == 0 && written;
}

bool ends_with_ico(std::string_view path) {
  return path.size() >= 4 && path.substr(path.size() - 4) == ".ico";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skrandel-icon icons.pcx out.png|out.ico\n");
    return 1;
  }
  Image sheet;
  if (kit_load_pcx(argv[1], sheet) != PcxResult::loaded || sheet.x2 < 16 || sheet.y2 < 16) {
    std::fprintf(stderr, "skrandel-icon: cannot read the Grindle from %s\n", argv[1]);
    return 1;
  }
  constexpr int size = icon_size, scale = 3, offset = (size - 17 * scale) / 2;
  std::vector<uint8_t> icon(size * size, 3);
  const int sheet_width = sheet.x2 + 1;
  for (int y = 0; y < 17 * scale; ++y) {
    for (int x = 0; x < 17 * scale; ++x) {
      icon[(y + offset) * size + x + offset] = sheet.pixels[(y / scale) * sheet_width + x / scale];
    }
  }
  if (!kit_png_write_indexed(argv[2], size, size, icon.data(), program_palette, 16) ||
      (ends_with_ico(argv[2]) && !wrap_png_as_ico(argv[2]))) {
    std::fprintf(stderr, "skrandel-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
