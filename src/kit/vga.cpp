// The VGA registers over the kit's palette.
#include "kit/vga.h"

#include "kit/gfx.h"

// The presented colour n is always palette entry n: identity is the only mapping the host
// ever shows, so there is nothing to set.
void kit_identity_attributes() {}

void kit_set_dac_block(const uint8_t (*table)[3], int first, int count) {
  if (!table) return;
  for (int i = 0; i < count; ++i) {
    const int entry = first + i;
    if (entry < 0 || entry > 15) continue;
    kit_set_palette_entry(entry, table[i][0], table[i][1], table[i][2]);
  }
}
