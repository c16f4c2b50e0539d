// libFuzzer target: the PCX reader on arbitrary bytes. A picture it accepts must match its
// own header's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kit/gfx.h"
#include "kit/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Image image;
  if (kit_load_pcx_bytes(data, size, image) == PcxResult::loaded) {
    const size_t width = static_cast<size_t>(image.x2 + 1),
                 height = static_cast<size_t>(image.y2 + 1);
    if (image.x1 != 0 || image.y1 != 0 || width < 1 || height < 1 ||
        width > static_cast<size_t>(pcx_max_width) ||
        height > static_cast<size_t>(pcx_max_height) || image.pixels.size() != width * height) {
      abort();
    }
    for (uint8_t pixel : image.pixels) {
      if (pixel > 15) abort();
    }
    // Exercise the blit on what was read, clipped at a screen edge.
    kit_blit_image(image, 0, 0, -3, 470, 700, 700);
  } else if (!image.pixels.empty()) {
    abort();  // a failed read leaves the image as it was
  }
  return 0;
}
