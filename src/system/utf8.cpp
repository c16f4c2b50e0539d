/*
 * Encodes one code point as one to four UTF-8 bytes, its size choosing the lead byte and each
 * continuation byte carrying six bits.
 */
#include "system/utf8.h"

namespace {

char byte_of(uint32_t bits) { return static_cast<char>(bits & 0xFF); }

char continuation(uint32_t code_point, int shift) {
  return byte_of(0x80 | ((code_point >> shift) & 0x3F));
}

}  // namespace

void utf8_append(std::string& out, uint32_t code_point) {
  if (code_point < 0x80) {
    out += byte_of(code_point);
  } else if (code_point < 0x800) {
    // For 0xE9 the lead is 0xC0 | 3 = 0xC3, and the low six bits, 0x29, give 0xA9.
    out += byte_of(0xC0 | (code_point >> 6));
    out += continuation(code_point, 0);
  } else if (code_point < 0x10000) {
    out += byte_of(0xE0 | (code_point >> 12));
    out += continuation(code_point, 6);
    out += continuation(code_point, 0);
  } else {
    out += byte_of(0xF0 | (code_point >> 18));
    out += continuation(code_point, 12);
    out += continuation(code_point, 6);
    out += continuation(code_point, 0);
  }
}
