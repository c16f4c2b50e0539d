/*
 * Turns a key press or typed UTF-8 text into the 16-bit codes that the keyboard ring holds. A
 * press goes through one table that picks a code from the key, its modifiers and Num Lock; the
 * caller also learns whether to ignore text from the same press. Ordinary characters take the
 * other path, decoded one code point at a time and mapped to code page 437. Neither path keeps
 * state between calls.
 */
#include "input/keymap.h"

#include "input/keys.h"
#include "kit/cp437.h"

namespace {

constexpr int32_t none = -1;

// The keypad as the BIOS reads it with Num Lock off (Shift held inverts Num Lock).
int32_t keypad_cursor(int digit, bool ctrl) {
  switch (digit) {
    case 7:
      return ctrl ? key::ctrl_home : key::home;
    case 8:
      return key::up;
    case 9:
      return ctrl ? key::ctrl_page_up : key::page_up;
    case 4:
      return ctrl ? key::ctrl_left : key::left;
    case 5:
      return none;
    case 6:
      return ctrl ? key::ctrl_right : key::right;
    case 1:
      return ctrl ? key::ctrl_end : key::end;
    case 2:
      return key::down;
    case 3:
      return ctrl ? key::ctrl_page_down : key::page_down;
    case 0:
      return key::insert;
    default:
      return key::del;  // the keypad's period
  }
}

// The switch settles keys with a code of their own; only F1 to F10 and the keypad digits and
// period reach the arithmetic below it, which relies on their order in HostKey.
int32_t press_code(const HostKeyPress& p) {
  switch (p.key) {
    case HostKey::other:
      return none;
    case HostKey::letter:
      // Ctrl+C gives 1 + 2 = 3. With either Alt held there is no code, so characters typed through
      // AltGr can still arrive as text.
      if (p.ctrl && !p.alt && !p.right_alt && p.letter >= 'a' && p.letter <= 'z') {
        return key::ctrl_a + (p.letter - 'a');
      }
      return none;
    case HostKey::enter:
    case HostKey::keypad_enter:
      return p.ctrl ? key::line_feed : key::enter;
    case HostKey::escape:
      return key::escape;
    case HostKey::backspace:
      return p.ctrl ? key::del_char : key::backspace;
    case HostKey::tab:
      return p.shift ? key::shift_tab : key::tab;
    case HostKey::up:
      return key::up;
    case HostKey::down:
      return key::down;
    case HostKey::left:
      return p.ctrl ? key::ctrl_left : key::left;
    case HostKey::right:
      return p.ctrl ? key::ctrl_right : key::right;
    case HostKey::home:
      return p.ctrl ? key::ctrl_home : key::home;
    case HostKey::end:
      return p.ctrl ? key::ctrl_end : key::end;
    case HostKey::page_up:
      return p.ctrl ? key::ctrl_page_up : key::page_up;
    case HostKey::page_down:
      return p.ctrl ? key::ctrl_page_down : key::page_down;
    case HostKey::insert:
      return key::insert;
    case HostKey::del:
      return key::del;
    case HostKey::f12:
      return key::f12;
    default:
      break;
  }
  const int host_key = static_cast<int>(p.key);
  const int f1 = static_cast<int>(HostKey::f1);
  if (host_key >= f1 && host_key <= static_cast<int>(HostKey::f10)) {
    // F3 gives 0x3B00 + 2 * 0x100 = 0x3D00.
    return key::f1 + (host_key - f1) * key::next_scan;
  }
  const bool digits = p.num_lock != p.shift;
  if (p.key == HostKey::keypad_period) return digits ? '.' : keypad_cursor(-1, p.ctrl);
  const int digit = host_key - static_cast<int>(HostKey::keypad_0);
  return digits ? '0' + digit : keypad_cursor(digit, p.ctrl);
}

bool is_keypad(HostKey key) { return key >= HostKey::keypad_0 && key <= HostKey::keypad_period; }

bool is_character(HostKey key) { return key == HostKey::other || key == HostKey::letter; }

}  // namespace

KeyCode keymap_key_press(const HostKeyPress& press) {
  const int32_t code = press_code(press);
  const bool alt_character = press.alt && is_character(press.key);
  // Keypad 5 without digits has no code, yet its text must still be swallowed, or a 5 could
  // appear.
  return {code, code != none || is_keypad(press.key) || alt_character};
}

// A malformed sequence ends the conversion: codes gathered before it are returned, and the text
// after it is not read.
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
      // For the bytes C3 A9, 3 shifted left by 6 plus 0x29 gives U+00E9.
      cp = (cp << 6) | (next & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    static constexpr uint32_t shortest[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < shortest[extra] || cp > 0x10FFFF) return codes;  // overlong or out of range
    const int byte = kit_cp437_from_unicode(cp);
    // Negative results fall below the space too, so one test drops them together with control
    // characters.
    if (byte < ' ' || byte == key::del_char) continue;
    codes.push_back(static_cast<uint16_t>(byte));
  }
  return codes;
}
