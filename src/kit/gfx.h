// The graphics kit: one 640 x 480 screen of colour indices, a 16-entry palette of 6-bit
// components, and a sticky drawing state, called the way a DOS program calls its kit.
#pragma once
#include <cstdint>
#include <vector>

constexpr int16_t screen_width = 640;
constexpr int16_t screen_height = 480;

// An off-screen picture; its bounds are (0, 0, width - 1, height - 1).
struct Image {
  int16_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  std::vector<uint8_t> pixels;  // colour indices, row by row, (x2 + 1) per row
};

int16_t gfx_select_display(int16_t display);  // 5 = VGA 640 x 480 x 16; negative when no display
int16_t gfx_set_mode(int16_t mode);           // 1 graphics, 0 text (closes the window)

int16_t gfx_set_color(int16_t color);
int16_t gfx_get_color();
int16_t gfx_set_back_color(int16_t color);
int16_t gfx_set_fill(int16_t pattern, int16_t color, int16_t transparent);
int16_t gfx_define_fill_pattern(int16_t slot, const uint8_t bytes[8]);
int16_t gfx_set_line_style(uint16_t mask, int16_t width);
int16_t gfx_move_to(int16_t x, int16_t y);
int16_t gfx_move_by(int16_t dx, int16_t dy);
int16_t gfx_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t gfx_line_to(int16_t x, int16_t y);
int16_t gfx_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t mode);  // mode 2 fills
int16_t gfx_select_font(int16_t font, int16_t transparent);  // 2 = 8x14, 3 = 8x8, 6 = 8x16
int16_t gfx_set_text_align(int16_t horizontal,
                           int16_t vertical);  // 1 left/top, 2 centre, 4 past end
int16_t gfx_out_text(const char* text);
int16_t gfx_delay(int32_t delay_ms);
int16_t gfx_set_palette_entry(int16_t index, int16_t red, int16_t green, int16_t blue);
int16_t gfx_get_palette_entry(int16_t index, int16_t* red, int16_t* green, int16_t* blue);
int16_t gfx_load_pcx(int16_t unused, const char* file_name, Image* image, int16_t display);
int16_t gfx_free_image(Image* image);
int16_t gfx_blit_image(const Image* image, int16_t sx, int16_t sy, int16_t x1, int16_t y1,
                       int16_t x2, int16_t y2, int16_t mode);
int16_t gfx_set_effect(int16_t effect);  // 0..11: Blind .. Wipe
int16_t gfx_show_image_effect(const Image* image, int16_t sx, int16_t sy, int16_t x1, int16_t y1,
                              int16_t x2, int16_t y2, int16_t mode);

// Read access for tests and the hosts.
const uint8_t (*gfx_palette())[3];  // the 16 entries, 6-bit components
bool gfx_take_changed();            // true once after any pixel or palette entry changed
const uint8_t* gfx_framebuffer();   // screen_width * screen_height indices
uint8_t gfx_pixel(int16_t x, int16_t y);
int16_t gfx_current_x();
int16_t gfx_current_y();
