// The VGA registers the game sets: the attribute map and blocks of the colour table.
#pragma once
#include <cstdint>

void vga_identity_attributes();
void vga_set_dac_block(const uint8_t (*table)[3], int16_t first, int16_t count);
