// BIOS key codes: ASCII for a character key, scan code * 256 for an extended key.
#pragma once

namespace key {
constexpr int ctrl_a = 1, ctrl_b = 2, ctrl_d = 4, ctrl_e = 5, ctrl_f = 6, ctrl_k = 11, ctrl_w = 23;
constexpr int backspace = 8;
constexpr int tab = 9;
constexpr int line_feed = 10;
constexpr int enter = 13;
constexpr int escape = 27;
constexpr int del_char = 127;  // the ASCII DEL a Backspace may send
constexpr int shift_tab = 0x0F00;
constexpr int f1 = 0x3B00;  // F1 .. F10 follow one scan code apart
constexpr int next_scan = 0x100;
constexpr int home = 0x4700;
constexpr int up = 0x4800;
constexpr int page_up = 0x4900;
constexpr int left = 0x4B00;
constexpr int right = 0x4D00;
constexpr int end = 0x4F00;
constexpr int down = 0x5000;
constexpr int page_down = 0x5100;
constexpr int insert = 0x5200;
constexpr int del = 0x5300;
constexpr int ctrl_left = 0x7300;
constexpr int ctrl_right = 0x7400;
constexpr int ctrl_end = 0x7500;
constexpr int ctrl_page_down = 0x7600;
constexpr int ctrl_home = 0x7700;
constexpr int ctrl_page_up = 0x8400;
constexpr int f12 = 0x8600;
}  // namespace key
