// Writes 16-colour ZSoft PCX pictures, run-length encoded, in either layout the game reads:
// four planes of 1 bit (four_planes) or one plane of 4 bits per pixel.
#pragma once
#include <cstdint>
#include <vector>

// indices: width * height colour indices 0..15, row by row. Empty when the size is not
// 1..65535 either way or an index is above 15.
std::vector<uint8_t> pcx_encode(int width, int height, const uint8_t* indices, bool four_planes);
bool pcx_write(const char* path, int width, int height, const uint8_t* indices, bool four_planes);
