// The kit's numbers by name: the program's colours, the ROM fonts, text alignment, fill modes.
#pragma once
#include <cstdint>

// Indices into the program's palette, named by what the game paints with them.
namespace colour {
constexpr int16_t black = 0;
constexpr int16_t blue = 1;  // blinks while a name is typed
constexpr int16_t green = 2;
constexpr int16_t board = 3;  // the board's field and the cards' background
constexpr int16_t red = 4;
constexpr int16_t pressed = 5;  // the face of a button held down
constexpr int16_t brown = 6;
constexpr int16_t panel = 7;  // the grey of the panels and the buttons
constexpr int16_t shadow = 8;
constexpr int16_t backdrop = 9;  // drifts behind the pattern of the background
constexpr int16_t light_red = 12;
constexpr int16_t yellow = 14;
constexpr int16_t white = 15;
}  // namespace colour

namespace font {
constexpr int16_t rom_8x14 = 2;
constexpr int16_t rom_8x8 = 3;
constexpr int16_t rom_8x16 = 6;
// gfx_select_font's second argument: whether the background around the glyphs shows through.
constexpr int16_t opaque = 0;
constexpr int16_t see_through = 1;
}  // namespace font

// gfx_set_text_align: the point is at the text's start, its centre, or just past its end.
namespace align {
constexpr int16_t start = 1;
constexpr int16_t centre = 2;
constexpr int16_t past_end = 4;
}  // namespace align

// gfx_set_fill's pattern slots and gfx_rect's modes.
namespace fill {
constexpr int16_t solid = 0;
constexpr int16_t backdrop_pattern = 11;  // the slot the main screen defines
constexpr int16_t opaque = 0;
constexpr int16_t inside = 2;  // gfx_rect fills the inside, without an outline
}  // namespace fill

// gfx_set_line_style.
constexpr uint16_t dotted_line = 0x5555;
constexpr uint16_t solid_line = 0xFFFF;
