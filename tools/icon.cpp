// Makes the desktop icon: the Grindle of the icon sheet, three times its size, on the
// board's grey.   skrandel-icon icons.pcx skrandel.png
#include <cstdio>
#include <vector>

#include "game/main_loop.h"
#include "platform/gfx.h"
#include "platform/png_write.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skrandel-icon icons.pcx out.png\n");
    return 1;
  }
  Image sheet;
  if (gfx_load_pcx(0, argv[1], &sheet, 5) != 5 || sheet.x2 < 16 || sheet.y2 < 16) {
    std::fprintf(stderr, "skrandel-icon: cannot read the Grindle from %s\n", argv[1]);
    return 1;
  }
  constexpr int size = 64, scale = 3, offset = (size - 17 * scale) / 2;
  std::vector<uint8_t> icon(size * size, 3);
  const int sheet_width = sheet.x2 + 1;
  for (int y = 0; y < 17 * scale; ++y) {
    for (int x = 0; x < 17 * scale; ++x) {
      icon[(y + offset) * size + x + offset] = sheet.pixels[(y / scale) * sheet_width + x / scale];
    }
  }
  if (!png_write_indexed(argv[2], size, size, icon.data(), program_palette, 16)) {
    std::fprintf(stderr, "skrandel-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
