/*
 * Checks, by tables, the two ways typing becomes key codes. KeyPress feeds a key with its
 * modifiers to keymap_key_press and expects a code, or -1, and a flag that drops text sent by the
 * same press. TypedText feeds UTF-8 to keymap_text and expects code page 437 values. The two
 * belong together: a plain character gives no code as a key because it arrives as text, and the
 * flag keeps a press that was already dealt with from being typed a second time.
 */
#include "input/keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One bit each, so a row can combine them with |. The right Alt has its own bit because it may be
// the key that types extra characters, and the left one never is.
enum Mods : unsigned { none = 0, ctrl = 1, alt = 2, shift = 4, num = 8, right_alt = 16 };

struct PressCase {
  HostKey key;
  char letter;
  unsigned mods;
  // The code and the flag are independent. -1 with false leaves the press to text input; -1 with
  // true means that it types nothing at all.
  int32_t code;  // -1: no code
  bool swallow;  // text this press may also send is dropped
};

// The letter is printed as a number, 97 for 'a', so that the 0 of keys without a letter stays
// readable.
std::string describe(const PressCase& c) {
  return "key " + std::to_string(static_cast<int>(c.key)) + " letter " + std::to_string(c.letter) +
         " mods " + std::to_string(c.mods);
}

// GoogleTest finds this through the type's own namespace, so it must stay beside PressCase;
// otherwise failures would show the raw bytes.
void PrintTo(const PressCase& c, std::ostream* out) { *out << describe(c); }

class KeyPress : public testing::TestWithParam<PressCase> {};

TEST_P(KeyPress, GivesOneBiosCode) {
  const PressCase& c = GetParam();
  HostKeyPress press;
  press.key = c.key;
  press.letter = c.letter;
  // Each mask leaves zero or the bit itself, and any nonzero result sets the flag.
  press.ctrl = c.mods & ctrl;
  press.alt = c.mods & alt;
  press.right_alt = c.mods & right_alt;
  press.shift = c.mods & shift;
  press.num_lock = c.mods & num;
  const KeyCode code = keymap_key_press(press);
  EXPECT_EQ(code.code, c.code) << describe(c);
  // Checked apart from the code, since a wrong flag alone would type a key twice or lose a
  // character.
  EXPECT_EQ(code.swallow_text, c.swallow) << describe(c);
}

using K = HostKey;
// Ctrl with a letter gives its place in the alphabet, a = 1 to z = 26, and Shift changes nothing
// there. Ctrl with the right Alt leaves q to text input, while Ctrl with the left Alt drops it. On
// the keypad Num Lock and Shift cancel out: either one alone makes keypad 8 a '8', while both or
// neither make it the up arrow, 0x4800. Ctrl gives Home and End codes of their own, 0x7700 and
// 0x7500, on the keypad as well.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyPress,
    testing::Values(
        // Characters come from text input, not from the key.
        PressCase{K::letter, 'a', none, -1, false}, PressCase{K::letter, 'a', shift, -1, false},
        PressCase{K::other, 0, none, -1, false}, PressCase{K::other, 0, ctrl, -1, false},
        // Ctrl+letter: control codes; Ctrl+Alt (AltGr on some systems) types text instead.
        PressCase{K::letter, 'a', ctrl, 1, true}, PressCase{K::letter, 'z', ctrl, 26, true},
        PressCase{K::letter, 'c', ctrl | shift, 3, true},
        PressCase{K::letter, 'q', ctrl | right_alt, -1, false},
        PressCase{K::letter, 'q', right_alt, -1, false},
        // Left Alt with a character types nothing (Alt+E must not read as E, Exit).
        PressCase{K::letter, 'e', alt, -1, true}, PressCase{K::other, 0, alt, -1, true},
        PressCase{K::letter, 'e', ctrl | alt, -1, true}, PressCase{K::escape, 0, alt, 27, true},
        // Named keys.
        PressCase{K::enter, 0, none, 13, true}, PressCase{K::enter, 0, ctrl, 10, true},
        PressCase{K::keypad_enter, 0, num, 13, true}, PressCase{K::keypad_enter, 0, ctrl, 10, true},
        PressCase{K::escape, 0, none, 27, true}, PressCase{K::escape, 0, shift, 27, true},
        PressCase{K::backspace, 0, none, 8, true}, PressCase{K::backspace, 0, ctrl, 127, true},
        PressCase{K::tab, 0, none, 9, true}, PressCase{K::tab, 0, shift, 0x0F00, true},
        // Extended keys: scan code times 256.
        PressCase{K::up, 0, none, 0x4800, true}, PressCase{K::up, 0, num, 0x4800, true},
        PressCase{K::down, 0, none, 0x5000, true}, PressCase{K::left, 0, none, 0x4B00, true},
        PressCase{K::right, 0, none, 0x4D00, true}, PressCase{K::home, 0, none, 0x4700, true},
        PressCase{K::home, 0, ctrl, 0x7700, true}, PressCase{K::end, 0, none, 0x4F00, true},
        PressCase{K::end, 0, ctrl, 0x7500, true}, PressCase{K::page_up, 0, none, 0x4900, true},
        PressCase{K::page_down, 0, none, 0x5100, true}, PressCase{K::insert, 0, none, 0x5200, true},
        PressCase{K::del, 0, none, 0x5300, true}, PressCase{K::f1, 0, none, 0x3B00, true},
        PressCase{K::f10, 0, none, 0x4400, true},
        // The keypad follows Num Lock; Shift inverts it as on the PC.
        PressCase{K::keypad_8, 0, num, '8', true}, PressCase{K::keypad_8, 0, none, 0x4800, true},
        PressCase{K::keypad_8, 0, num | shift, 0x4800, true},
        PressCase{K::keypad_8, 0, shift, '8', true}, PressCase{K::keypad_0, 0, num, '0', true},
        PressCase{K::keypad_0, 0, none, 0x5200, true},
        PressCase{K::keypad_1, 0, none, 0x4F00, true},
        PressCase{K::keypad_1, 0, ctrl, 0x7500, true},
        PressCase{K::keypad_2, 0, none, 0x5000, true},
        PressCase{K::keypad_3, 0, none, 0x5100, true},
        PressCase{K::keypad_4, 0, none, 0x4B00, true},
        PressCase{K::keypad_6, 0, none, 0x4D00, true},
        PressCase{K::keypad_7, 0, none, 0x4700, true},
        PressCase{K::keypad_7, 0, ctrl, 0x7700, true},
        PressCase{K::keypad_9, 0, none, 0x4900, true}, PressCase{K::keypad_9, 0, num, '9', true},
        PressCase{K::keypad_period, 0, none, 0x5300, true},
        PressCase{K::keypad_period, 0, num, '.', true},
        // Keypad 5 without Num Lock gives nothing, and its text (if any) is not typed either.
        PressCase{K::keypad_5, 0, none, -1, true}, PressCase{K::keypad_5, 0, num, '5', true}));

struct TextCase {
  const char* utf8;
  // One entry per character that can be typed; empty means that the text gives no keys.
  std::vector<uint16_t> codes;
};

void PrintTo(const TextCase& c, std::ostream* out) {
  // Shows the bytes in hex, as some rows are not valid UTF-8. The mask is needed where char is
  // signed: 0xC3 would otherwise print as ffffffc3.
  for (const char* p = c.utf8; *p; ++p)
    *out << std::hex << (static_cast<unsigned>(*p) & 0xFF) << ' ';
}

class TypedText : public testing::TestWithParam<TextCase> {};

TEST_P(TypedText, BecomesCodePage437) {
  EXPECT_EQ(keymap_text(GetParam().utf8), GetParam().codes) << GetParam().utf8;
}

// A character outside the code page is dropped on its own, so the x and y around the euro sign
// survive. Malformed input gives nothing: 0xC3 alone lacks its second byte, and 0xC1 0x81 spells
// 0x41 in two bytes where one is required, so it must not pass as 'A'.
INSTANTIATE_TEST_SUITE_P(Table, TypedText,
                         testing::Values(TextCase{"a", {'a'}}, TextCase{"A", {'A'}},
                                         TextCase{" ", {' '}}, TextCase{"8", {'8'}},
                                         TextCase{"~", {'~'}}, TextCase{"\xC3\xA4", {0x84}},  // ä
                                         TextCase{"\xC3\xA9", {0x82}},                        // é
                                         TextCase{"\xC3\x9F", {0xE1}},                        // ß
                                         TextCase{"\xC2\xA3", {0x9C}},                        // £
                                         TextCase{"ab", {'a', 'b'}},                          //
                                         TextCase{"\xE2\x82\xAC", {}},  // € is not in the code page
                                         TextCase{"x\xE2\x82\xACy", {'x', 'y'}},  //
                                         TextCase{"\x1B", {}},          // control codes are keys
                                         TextCase{"\x7F", {}},          //
                                         TextCase{"\xE2\x86\x90", {}},  // ← would read as Esc
                                         TextCase{"\xC3", {}},          // cut short
                                         TextCase{"\xC1\x81", {}},      // overlong 'A'
                                         TextCase{"\xFF", {}}));

}  // namespace
