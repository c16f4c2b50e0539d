// A byte of eight pixels, one bit each (a fill pattern's row, a glyph's row, a picture plane's
// byte), spread to a word of eight pixel bytes at once.
#pragma once
#include <cstdint>
#include <cstring>

struct KitBitBytes {
  uint8_t of[256][8];  // byte i of entry b: 1 where bit 0x80 >> i of b is set, else 0
};

inline constexpr KitBitBytes kit_bit_bytes_table = [] {
  KitBitBytes table{};
  for (int b = 0; b < 256; ++b) {
    for (int i = 0; i < 8; ++i) table.of[b][i] = static_cast<uint8_t>((b >> (7 - i)) & 1);
  }
  return table;
}();

// Byte i of the word (in memory order) is 1 or 0 as bit 0x80 >> i of bits is set or clear.
inline uint64_t kit_bit_bytes(uint8_t bits) {
  uint64_t word;
  std::memcpy(&word, kit_bit_bytes_table.of[bits], sizeof word);
  return word;
}
