// The picture on a desktop: scaled into the window's own pixels, only what changed sent.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "hosts/sdl/private/sdl_host.h"

namespace sdl_host {

namespace {

// The window's pixels can be written directly as four 8-bit channels in some order.
bool byte_channels(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 && format.Bloss == 0;
}

SDL_Surface* target_surface() { return display.staging ? display.staging : display.surface; }

uint32_t six_bit_to_eight(uint8_t six) { return (std::min<uint32_t>(six, 63) * 255 + 31) / 63; }

void map_colours(const uint8_t (*palette)[3], uint32_t (&colours)[16]) {
  const SDL_PixelFormat* format = target_surface()->format;
  for (int i = 0; i < 16; ++i) {
    colours[i] = SDL_MapRGB(format, static_cast<Uint8>(six_bit_to_eight(palette[i][0])),
                            static_cast<Uint8>(six_bit_to_eight(palette[i][1])),
                            static_cast<Uint8>(six_bit_to_eight(palette[i][2])));
  }
}

void send_rects(const SDL_Rect* rects, int count) {
  if (!shared_pixels_send(rects, count)) SDL_UpdateWindowSurfaceRects(display.window, rects, count);
}

// Draws the source rects of shown_picture and sends the window what they cover.
void send_areas(const std::vector<PictureRect>& areas) {
  SDL_Surface* target = target_surface();
  shared_pixels_before_drawing();
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  std::vector<SDL_Rect> drawn;
  drawn.reserve(areas.size());
  for (const PictureRect& area : areas) {
    const PictureRect out =
        display.scaler.draw(shown_picture, display.shown_colours, area,
                            static_cast<uint32_t*>(target->pixels), target->pitch / 4);
    if (out.width > 0 && out.height > 0) drawn.push_back({out.x, out.y, out.width, out.height});
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (display.staging) {
    for (SDL_Rect rect : drawn) {
      SDL_Rect to = rect;
      SDL_BlitSurface(display.staging, &rect, display.surface, &to);
    }
  }
  if (!drawn.empty()) send_rects(drawn.data(), static_cast<int>(drawn.size()));
  timing_note("present", 0);
}

// What changed since shown_picture. The drift changes a colour several times a second and the
// picture not at all: where a colour shows is then looked up once for as long as it stays.
std::vector<PictureRect> areas_to_send(const uint8_t* indices, bool picture_changed,
                                       uint16_t changed_colours) {
  if (picture_changed) {
    display.colour_areas_of = 0;
    return changed_areas(shown_picture, indices, changed_colours);
  }
  if (changed_colours == 0) return {};
  if (display.colour_areas_of != changed_colours) {
    display.colour_areas = changed_areas(shown_picture, shown_picture, changed_colours);
    display.colour_areas_of = changed_colours;
  }
  return display.colour_areas;
}

}  // namespace

bool picture_needs_window() { return true; }

void let_first_frame_show() {}

bool renew_surface() {
  if (display.staging) SDL_FreeSurface(display.staging);
  display.staging = nullptr;
  display.surface = shared_pixels_open(display.window);
  if (!display.surface) display.surface = SDL_GetWindowSurface(display.window);
  if (!display.surface) return false;
  if (!byte_channels(*display.surface->format)) {
    display.staging = SDL_CreateRGBSurfaceWithFormat(0, display.surface->w, display.surface->h, 32,
                                                     SDL_PIXELFORMAT_ARGB8888);
    if (!display.staging) {
      display.surface = nullptr;
      return false;
    }
  }
  display.scaler.set_output_size(display.surface->w, display.surface->h);
  map_colours(display.shown_palette, display.shown_colours);
  SDL_FillRect(target_surface(), nullptr, SDL_MapRGB(target_surface()->format, 0, 0, 0));
  if (display.staging)
    SDL_FillRect(display.surface, nullptr, SDL_MapRGB(display.surface->format, 0, 0, 0));
  send_areas({PictureRect{0, 0, screen_width, screen_height}});
  show_window_again();  // the border too
  return true;
}

void show_window_again() {
  if (!display.surface) return;
  const SDL_Rect whole{0, 0, display.surface->w, display.surface->h};
  if (!shared_pixels_send(&whole, 1)) SDL_UpdateWindowSurface(display.window);
}

bool present_picture(const uint8_t* indices, const uint8_t (*palette)[3]) {
  if ((!display.surface || shared_pixels_failed()) && !renew_surface()) return false;
  uint32_t colours[16];
  map_colours(palette, colours);
  uint16_t changed_colours = 0;
  for (int i = 0; i < 16; ++i) {
    if (colours[i] != display.shown_colours[i]) changed_colours |= static_cast<uint16_t>(1u << i);
  }
  const bool picture_changed = std::memcmp(shown_picture, indices, sizeof shown_picture) != 0;
  const std::vector<PictureRect> areas = areas_to_send(indices, picture_changed, changed_colours);
  if (picture_changed) std::memcpy(shown_picture, indices, sizeof shown_picture);
  std::memcpy(display.shown_palette, palette, sizeof display.shown_palette);
  std::memcpy(display.shown_colours, colours, sizeof colours);
  send_areas(areas);
  // Which picture was shown, so that a frame whose colours alone changed can be told apart.
  if (timing_log()) {
    // A frame whose colours alone changed keeps the hash, which is then not worked out again.
    static size_t frame_hash = 0;
    if (picture_changed || frame_hash == 0) {
      const std::string_view frame(reinterpret_cast<const char*>(indices),
                                   static_cast<size_t>(screen_width) * screen_height);
      frame_hash = std::hash<std::string_view>{}(frame);
    }
    timing_note("frame", frame_hash);
  }
  return true;
}

}  // namespace sdl_host
