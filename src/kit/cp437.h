// Code page 437, the character set of the PC's ROM fonts, and Unicode.
#pragma once
#include <cstdint>

// The character a byte shows; bytes 1..31 and 127 are the ROM font's pictures (smileys,
// arrows, the house), byte 0 is U+0000 (a blank glyph).
uint32_t kit_cp437_to_unicode(uint8_t byte);
// The byte that shows a code point, or -1 when code page 437 has none. ASCII (0..127) maps
// to itself, so typed control codes stay control codes; the pictures of 1..31 and 127 map to
// their bytes too.
int kit_cp437_from_unicode(uint32_t code_point);
