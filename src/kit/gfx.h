// The graphics kit: one 640 x 480 screen of colour indices, a 16-entry palette of 6-bit
// components, and a sticky drawing state (colour, fill, line style, font, alignment, position)
// that every call draws with, so a screen sets it once and then draws many shapes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int screen_width = 640;
constexpr int screen_height = 480;

// An off-screen picture; its bounds are (0, 0, width - 1, height - 1).
struct Image {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  std::vector<uint8_t> pixels;  // colour indices, row by row, (x2 + 1) per row
};

enum class DisplayMode { text, graphics };  // text closes the window
// Whether the background colour fills the gaps of a glyph or a fill pattern, or what was
// drawn before shows through them.
enum class Backing { opaque, see_through };
enum class TextFont { rom_8x14, rom_8x8, rom_8x16 };
// Where the current point lies on the text: at its start, its centre, or just past its end
// (horizontally); at its top, its middle, or just below it (vertically).
enum class Align { start, centre, past_end };
enum class RectStyle { outline, filled_and_outlined, filled };
enum class LineWidth { thin, thick };  // 1 or 3 pixels
enum class Effect {
  blind,
  crush,
  diagonal,
  drip,
  explode,
  random,
  sand,
  slide,
  spiral,
  split,
  weave,
  wipe
};
constexpr int effect_count = 12;

// Fill patterns live in numbered slots; slot 0 is solid and cannot be redefined.
constexpr int fill_slot_count = 12;
constexpr int solid_fill = 0;
constexpr uint16_t solid_line = 0xFFFF;
constexpr uint16_t dotted_line = 0x5555;

// Coordinates are screen pixels. Any int is taken, one outside 16 bits as the nearest 16-bit
// value: far off the screen, and no sum the kit makes with it can overflow.

bool kit_open_display();  // false when there is no display to open
void kit_set_mode(DisplayMode mode);

// Colours are palette indices 0 .. 15; a call given another keeps the old value and answers
// false.
bool kit_set_colour(int colour);
int kit_colour();
bool kit_set_back_colour(int colour);
bool kit_set_fill(int slot, int colour, Backing backing);
bool kit_define_fill_pattern(int slot, const uint8_t (&rows)[8]);
void kit_set_line_style(uint16_t mask, LineWidth width);
void kit_move_to(int x, int y);
void kit_move_by(int dx, int dy);
void kit_line(int x1, int y1, int x2, int y2);
void kit_line_to(int x, int y);
void kit_rect(int x1, int y1, int x2, int y2, RectStyle style);  // both corners included
void kit_select_font(TextFont font, Backing backing);
void kit_set_text_align(Align horizontal, Align vertical);
// Draws up to 127 characters at the current point and moves it past their end.
void kit_out_text(const char* text);
void kit_out_text_at(int x, int y, const char* text);
// From kit_keep_drawn_texts on, each text drawn is kept with where it went (a card's words
// are handed to a page that lays them out itself); taking them ends the keeping.
struct DrawnText {
  int left;
  int top;
  std::string text;  // code page 437, as drawn
};
void kit_keep_drawn_texts();
std::vector<DrawnText> kit_take_drawn_texts();
void kit_delay(int delay_ms);
// Components are 0 .. 63.
bool kit_set_palette_entry(int index, int red, int green, int blue);
bool kit_get_palette_entry(int index, int& red, int& green, int& blue);
void kit_free_image(Image& image);
// False when the image has no pixels or pixels that do not match its bounds.
bool kit_blit_image(const Image& image, int sx, int sy, int x1, int y1, int x2, int y2);
void kit_set_effect(Effect effect);
bool kit_show_image_effect(const Image& image, int sx, int sy, int x1, int y1, int x2, int y2);

// Read access for tests and the hosts.
const uint8_t (*kit_palette())[3];  // the 16 entries, 6-bit components
bool kit_take_changed();            // true once after any pixel or palette entry changed
bool kit_changed();                 // the same, left standing
const uint8_t* kit_framebuffer();   // screen_width * screen_height indices
uint8_t kit_pixel(int x, int y);
int kit_current_x();
int kit_current_y();
