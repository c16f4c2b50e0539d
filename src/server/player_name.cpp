/*
 * Checks a player's name and reduces it to a key under which names differing only in letter case
 * are equal. The bytes are decoded to code points, then each code point must be in the permitted
 * set and is folded and written back as UTF-8. The first failure of any kind ends the work with no
 * key, so a caller can't tell from the result which rule was broken.
 */
#include "server/player_name.h"

#include <cstdint>
#include <vector>

#include "system/utf8.h"

namespace {

// What code page 437's bytes 128 to 254 show (255 is no character the editor takes).
constexpr uint32_t upper_half[127] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0};

// The upper-case letters of the set and their lower-case partners.
constexpr uint32_t folded_pairs[][2] = {{0x00C7, 0x00E7}, {0x00C4, 0x00E4}, {0x00C5, 0x00E5},
                                        {0x00C9, 0x00E9}, {0x00C6, 0x00E6}, {0x00D6, 0x00F6},
                                        {0x00DC, 0x00FC}, {0x00D1, 0x00F1}};

bool in_name_set(uint32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return true;
  for (uint32_t shown : upper_half) {
    if (shown == code_point) return true;
  }
  return false;
}

// Only A to Z and the listed pairs change; every other code point stands for itself, so two names
// that differ in one of those get different keys.
uint32_t folded(uint32_t code_point) {
  if (code_point >= 'A' && code_point <= 'Z') return code_point + ('a' - 'A');
  for (const auto& pair : folded_pairs) {
    if (pair[0] == code_point) return pair[1];
  }
  return code_point;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
std::optional<std::vector<uint32_t>> decode_utf8(const std::string& text) {
  std::vector<uint32_t> code_points;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    // A stray continuation byte or an impossible lead has length 0. The length test also keeps the
    // loop below from reading past the end when the text stops inside a sequence.
    if (length == 0 || i + static_cast<size_t>(length) > text.size()) return std::nullopt;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For C3 87
    // that is 3, and (3 << 6) | 7 is U+00C7.
    uint32_t code_point = length == 1 ? lead : lead & (0x7Fu >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code_point = (code_point << 6) | (next & 0x3Fu);
    }
    // Indexed by length: the least code point that needs so many bytes. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    constexpr uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < smallest[length] || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
      return std::nullopt;
    }
    code_points.push_back(code_point);
    i += static_cast<size_t>(length);
  }
  return code_points;
}

}  // namespace

std::optional<std::string> player_name_key(const std::string& name) {
  const std::optional<std::vector<uint32_t>> code_points = decode_utf8(name);
  // The limit counts code points, not bytes, so thirty two-byte letters pass.
  if (!code_points || code_points->empty() || code_points->size() > player_name_max) {
    return std::nullopt;
  }
  // A name of spaces alone shows as nobody.
  bool only_spaces = true;
  std::string key;
  for (uint32_t code_point : *code_points) {
    if (!in_name_set(code_point)) return std::nullopt;
    if (code_point != ' ') only_spaces = false;
    // Spaces are kept as they come, so a name with a trailing space has a key of its own.
    utf8_append(key, folded(code_point));
  }
  if (only_spaces) return std::nullopt;
  return key;
}
