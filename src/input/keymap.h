// Host keys to BIOS key codes. The host names the key and its modifiers in these terms, so
// the mapping knows no window system and can be checked as a table.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

enum class HostKey : uint8_t {
  other,   // its character, if any, arrives as text
  letter,  // a to z as the layout places them; HostKeyPress::letter says which
  enter,
  keypad_enter,
  escape,
  backspace,
  tab,
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
  keypad_0,  // keypad_0 .. keypad_9 are consecutive
  keypad_1,
  keypad_2,
  keypad_3,
  keypad_4,
  keypad_5,
  keypad_6,
  keypad_7,
  keypad_8,
  keypad_9,
  keypad_period,
  f1,  // f1 .. f10 are consecutive
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f12,
};

struct HostKeyPress {
  HostKey key = HostKey::other;
  char letter = 0;  // 'a' .. 'z' for HostKey::letter
  bool ctrl = false;
  bool alt = false;        // left Alt: with a character key it types nothing, as on the PC
  bool right_alt = false;  // may be AltGr, which types characters of its own
  bool shift = false;
  bool num_lock = false;
};

struct KeyCode {
  int32_t code;       // the BIOS code, or -1 when the press gives none
  bool swallow_text;  // the text this same press may also send is not a second key
};

KeyCode keymap_key_press(const HostKeyPress& press);

// Typed text (UTF-8) as the code page 437 bytes the game reads. Characters code page 437
// lacks, and control characters (those belong to the keys above), are dropped, as is a
// malformed sequence.
std::vector<uint16_t> keymap_text(std::string_view utf8);
