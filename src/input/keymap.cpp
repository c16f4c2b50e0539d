#include "input/keymap.h"

#include "kit/cp437.h"

namespace {

constexpr int32_t none = -1;

int32_t scan(int code) { return code * 256; }

// The keypad as the BIOS reads it with Num Lock off (Shift held inverts Num Lock).
int32_t keypad_cursor(int digit, bool ctrl) {
  switch (digit) {
    case 7:
      return scan(ctrl ? 0x77 : 0x47);  // Home
    case 8:
      return scan(0x48);  // Up
    case 9:
      return scan(ctrl ? 0x84 : 0x49);  // PgUp
    case 4:
      return scan(ctrl ? 0x73 : 0x4B);  // Left
    case 5:
      return none;
    case 6:
      return scan(ctrl ? 0x74 : 0x4D);  // Right
    case 1:
      return scan(ctrl ? 0x75 : 0x4F);  // End
    case 2:
      return scan(0x50);  // Down
    case 3:
      return scan(ctrl ? 0x76 : 0x51);  // PgDn
    case 0:
      return scan(0x52);  // Ins
    default:
      return scan(0x53);  // Del (the keypad's period)
  }
}

int32_t press_code(const HostKeyPress& p) {
  switch (p.key) {
    case HostKey::other:
      return none;
    case HostKey::letter:
      if (p.ctrl && !p.alt && !p.right_alt && p.letter >= 'a' && p.letter <= 'z') {
        return p.letter - 'a' + 1;
      }
      return none;
    case HostKey::enter:
    case HostKey::keypad_enter:
      return p.ctrl ? 10 : 13;
    case HostKey::escape:
      return 27;
    case HostKey::backspace:
      return p.ctrl ? 127 : 8;
    case HostKey::tab:
      return p.shift ? scan(0x0F) : 9;
    case HostKey::up:
      return scan(0x48);
    case HostKey::down:
      return scan(0x50);
    case HostKey::left:
      return scan(p.ctrl ? 0x73 : 0x4B);
    case HostKey::right:
      return scan(p.ctrl ? 0x74 : 0x4D);
    case HostKey::home:
      return scan(p.ctrl ? 0x77 : 0x47);
    case HostKey::end:
      return scan(p.ctrl ? 0x75 : 0x4F);
    case HostKey::page_up:
      return scan(p.ctrl ? 0x84 : 0x49);
    case HostKey::page_down:
      return scan(p.ctrl ? 0x76 : 0x51);
    case HostKey::insert:
      return scan(0x52);
    case HostKey::del:
      return scan(0x53);
    case HostKey::f12:
      return scan(0x86);
    default:
      break;
  }
  const int key = static_cast<int>(p.key);
  if (key >= static_cast<int>(HostKey::f1) && key <= static_cast<int>(HostKey::f10)) {
    return scan(0x3B + key - static_cast<int>(HostKey::f1));
  }
  const bool digits = p.num_lock != p.shift;
  if (p.key == HostKey::keypad_period) return digits ? '.' : keypad_cursor(-1, p.ctrl);
  const int digit = key - static_cast<int>(HostKey::keypad_0);
  return digits ? '0' + digit : keypad_cursor(digit, p.ctrl);
}

bool is_keypad(HostKey key) { return key >= HostKey::keypad_0 && key <= HostKey::keypad_period; }

bool is_character(HostKey key) { return key == HostKey::other || key == HostKey::letter; }

}  // namespace

KeyCode keymap_key_press(const HostKeyPress& press) {
  const int32_t code = press_code(press);
  const bool alt_character = press.alt && is_character(press.key);
  return {code, code != none || is_keypad(press.key) || alt_character};
}

std::vector<uint16_t> keymap_text(std::string_view utf8) {
  std::vector<uint16_t> codes;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      return codes;
    }
    if (i + static_cast<size_t>(extra) >= utf8.size() && extra > 0) return codes;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return codes;
      cp = (cp << 6) | (next & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    static constexpr uint32_t shortest[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < shortest[extra] || cp > 0x10FFFF) return codes;  // overlong or out of range
    const int byte = kit_cp437_from_unicode(cp);
    if (byte < 32 || byte == 127) continue;
    codes.push_back(static_cast<uint16_t>(byte));
  }
  return codes;
}
