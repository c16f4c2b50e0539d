// The VGA registers the game sets: the attribute map and blocks of the colour table.
#pragma once
#include <cstdint>

void kit_identity_attributes();
void kit_set_dac_block(const uint8_t (*table)[3], int first, int count);
