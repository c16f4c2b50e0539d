// The host for play: a real window, keyboard, mouse and audio through SDL2.
#include <SDL.h>
#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "kit/gfx.h"
#include "system/data_dir.h"
#include "system/diagnostics.h"
#include "system/host.h"
#ifdef __EMSCRIPTEN__
#include "hosts/web/host_web.h"
#else
#include "hosts/sdl/private/host_sdl_xlib.h"
#endif
#include "hosts/picture_scale.h"
#include "input/keymap.h"
#include "input/pad.h"
#include "kit/poll.h"
#include "system/quit_signals.h"

namespace {

constexpr int picture_pixels = screen_width * screen_height;
constexpr int title_bar_px = 32;

struct Display {
  SDL_Window* window = nullptr;
  // The window's own pixels, SDL's to free; null after the window changed size.
  SDL_Surface* surface = nullptr;
  // Where the picture is drawn when the window's pixels are not 32-bit with 8-bit channels.
  SDL_Surface* staging = nullptr;
  PictureScaler scaler;
  // What the window shows, so that a present sends only what changed.
  uint8_t shown[picture_pixels] = {};
  uint8_t shown_palette[16][3] = {};
  uint32_t shown_colours[16] = {};
  bool swallow_text = false;  // the last key press already gave this key's code
  int cursor_shown = -1;      // as last asked of SDL, -1 before the first present
  // The window to come back to from full screen.
  SDL_Rect windowed{};
  bool windowed_known = false;
  // Full screen made by covering the screen, where no window manager would do it.
  bool covering_screen = false;
};

Display display;
HostWindowOptions window_options;

#ifdef __EMSCRIPTEN__
// The page scales the canvas and owns full screen: SDL keeps it at 640 x 480.
constexpr Uint32 window_flags = 0;
#else
constexpr Uint32 window_flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif

// steady_clock is CLOCK_MONOTONIC where that exists, so the trace below keeps that clock.
using Clock = std::chrono::steady_clock;
const Clock::time_point start_time = Clock::now();

long long clock_us(Clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
}

// The trace that bench/ reads: when SKRANDEL_TIMING_LOG names a file, each event appends a
// line "<CLOCK_MONOTONIC microseconds> <event> <value>". Unset, nothing is opened or written.
FILE* timing_log() {
  static FILE* const file = [] {
    const char* path = std::getenv("SKRANDEL_TIMING_LOG");
    FILE* opened = path && *path ? std::fopen(path, "a") : nullptr;
    if (opened) std::setvbuf(opened, nullptr, _IOLBF, 0);
    return opened;
  }();
  return file;
}

void timing_note(const char* event, unsigned long long value) {
  FILE* log = timing_log();
  if (!log) return;
  std::fprintf(log, "%lld %s %llu\n", clock_us(Clock::now()), event, value);
}

int16_t clamp16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

int16_t shift_flags(Uint16 mod) {
  return static_cast<int16_t>(((mod & KMOD_RSHIFT) ? 1 : 0) | ((mod & KMOD_LSHIFT) ? 2 : 0));
}

#ifdef __EMSCRIPTEN__
// The page draws the picture itself (web_present) and the canvas keeps it: the window needs no
// pixels of its own, and clicks map one to one.
bool renew_surface() {
  display.scaler.set_output_size(screen_width, screen_height);
  return true;
}
#else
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

// Draws the source rects of display.shown and sends the window what they cover.
void send_areas(const std::vector<PictureRect>& areas) {
  SDL_Surface* target = target_surface();
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  std::vector<SDL_Rect> drawn;
  drawn.reserve(areas.size());
  for (const PictureRect& area : areas) {
    const PictureRect out =
        display.scaler.draw(display.shown, display.shown_colours, area,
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
  if (!drawn.empty()) {
    SDL_UpdateWindowSurfaceRects(display.window, drawn.data(), static_cast<int>(drawn.size()));
  }
  timing_note("present", 0);
}

// After the window changed size: its new pixels, the picture's new fit, all of it drawn.
bool renew_surface() {
  if (display.staging) SDL_FreeSurface(display.staging);
  display.staging = nullptr;
  display.surface = SDL_GetWindowSurface(display.window);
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
  SDL_UpdateWindowSurface(display.window);  // the border too
  return true;
}
#endif

void redraw() {
  display.surface = nullptr;
  renew_surface();
}

// The picture pixel under a point given in window coordinates.
void picture_point(int window_x, int window_y, int& x, int& y) {
  int window_width = 0, window_height = 0;
  SDL_GetWindowSize(display.window, &window_width, &window_height);
  const PictureRect fit = display.scaler.fit();
  // The window's pixels may be finer than its coordinates (a high-density screen).
  const int pixels_x =
      display.surface && window_width > 0 ? window_x * display.surface->w / window_width : window_x;
  const int pixels_y = display.surface && window_height > 0
                           ? window_y * display.surface->h / window_height
                           : window_y;
  x = picture_source_at(pixels_x, fit.x, fit.width, screen_width);
  y = picture_source_at(pixels_y, fit.y, fit.height, screen_height);
}

void mouse_moved_to(int window_x, int window_y) {
  int x = 0, y = 0;
  picture_point(window_x, window_y, x, y);
  host_input_mouse_move(clamp16(x), clamp16(y));
}

#ifdef __EMSCRIPTEN__
// The page owns the canvas's size and full screen; it keeps F11 and Alt+Enter from SDL.
void toggle_full_screen() {}
bool keep_minimum_size() { return false; }
#else
bool full_screen() {
  return display.covering_screen ||
         (SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void cover_screen() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(display.window), 0), &bounds) != 0)
    return;
  SDL_SetWindowBordered(display.window, SDL_FALSE);
  SDL_SetWindowPosition(display.window, bounds.x, bounds.y);
  SDL_SetWindowSize(display.window, bounds.w, bounds.h);
  SDL_RaiseWindow(display.window);
  display.covering_screen = true;
}

void toggle_full_screen() {
  if (!full_screen()) {
    SDL_GetWindowPosition(display.window, &display.windowed.x, &display.windowed.y);
    SDL_GetWindowSize(display.window, &display.windowed.w, &display.windowed.h);
    display.windowed_known = true;
    if (x11_window_manager_missing(display.window)) {
      cover_screen();
    } else {
      SDL_SetWindowFullscreen(display.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else {
    if (display.covering_screen) {
      SDL_SetWindowBordered(display.window, SDL_TRUE);
      display.covering_screen = false;
    } else {
      SDL_SetWindowFullscreen(display.window, 0);
    }
    if (display.windowed_known) {
      SDL_SetWindowSize(display.window, display.windowed.w, display.windowed.h);
      SDL_SetWindowPosition(display.window, display.windowed.x, display.windowed.y);
    }
  }
  redraw();
}

// A window manager keeps the window at its minimum size; without one, the game does.
bool keep_minimum_size() {
  if (full_screen()) return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(display.window, &width, &height);
  if (width >= screen_width && height >= screen_height) return false;
  SDL_SetWindowSize(display.window, std::max<int>(width, screen_width),
                    std::max<int>(height, screen_height));
  return true;
}
#endif

struct NamedKey {
  SDL_Keycode sym;
  HostKey key;
};

constexpr NamedKey named_keys[] = {
    {SDLK_RETURN, HostKey::enter},
    {SDLK_KP_ENTER, HostKey::keypad_enter},
    {SDLK_ESCAPE, HostKey::escape},
    {SDLK_BACKSPACE, HostKey::backspace},
    {SDLK_TAB, HostKey::tab},
    {SDLK_UP, HostKey::up},
    {SDLK_DOWN, HostKey::down},
    {SDLK_LEFT, HostKey::left},
    {SDLK_RIGHT, HostKey::right},
    {SDLK_HOME, HostKey::home},
    {SDLK_END, HostKey::end},
    {SDLK_PAGEUP, HostKey::page_up},
    {SDLK_PAGEDOWN, HostKey::page_down},
    {SDLK_INSERT, HostKey::insert},
    {SDLK_DELETE, HostKey::del},
    {SDLK_KP_0, HostKey::keypad_0},
    {SDLK_KP_PERIOD, HostKey::keypad_period},
    {SDLK_F12, HostKey::f12},
};

HostKeyPress translate(const SDL_Keysym& keysym) {
  HostKeyPress press;
  press.ctrl = keysym.mod & KMOD_CTRL;
  press.alt = keysym.mod & KMOD_LALT;
  press.right_alt = keysym.mod & KMOD_RALT;
  press.shift = keysym.mod & KMOD_SHIFT;
  press.num_lock = keysym.mod & KMOD_NUM;
#ifdef __EMSCRIPTEN__
  press.num_lock = web_num_lock();
#endif
  const SDL_Keycode sym = keysym.sym;
  if (sym >= SDLK_a && sym <= SDLK_z) {
    press.key = HostKey::letter;
    press.letter = static_cast<char>('a' + (sym - SDLK_a));
  } else if (sym >= 128 && !(sym & SDLK_SCANCODE_MASK) && keysym.scancode >= SDL_SCANCODE_A &&
             keysym.scancode <= SDL_SCANCODE_Z) {
    // A letter of another script: Ctrl+letter goes by the key's place, as on a PC.
    press.key = HostKey::letter;
    press.letter = static_cast<char>('a' + (keysym.scancode - SDL_SCANCODE_A));
  } else if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    press.key = static_cast<HostKey>(static_cast<int>(HostKey::f1) + (sym - SDLK_F1));
  } else if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
    press.key = static_cast<HostKey>(static_cast<int>(HostKey::keypad_1) + (sym - SDLK_KP_1));
  } else {
    for (const NamedKey& named : named_keys) {
      if (named.sym == sym) press.key = named.key;
    }
  }
  return press;
}

void on_key_down(const SDL_KeyboardEvent& key) {
  host_input_shift(shift_flags(key.keysym.mod));
  display.swallow_text = false;
  const bool alt = key.keysym.mod & KMOD_ALT;
  if (key.keysym.sym == SDLK_F11 ||
      (alt && (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER))) {
    display.swallow_text = true;
    if (!key.repeat) toggle_full_screen();
    return;
  }
  const KeyCode code = keymap_key_press(translate(key.keysym));
  display.swallow_text = code.swallow_text;
  if (code.code >= 0) host_input_key(static_cast<uint16_t>(code.code));
}

void on_window_event(const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      host_input_shift(shift_flags(SDL_GetModState()));
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys and buttons held while the window loses the focus count as released.
      host_input_shift(0);
      for (int16_t button = 0; button < 3; ++button) host_input_mouse_button(button, false);
      display.swallow_text = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      if (display.surface) SDL_UpdateWindowSurface(display.window);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      keep_minimum_size();
      redraw();
      break;
    default:
      break;
  }
}

// --- game controllers ---------------------------------------------------------------------
struct Pads {
  std::vector<SDL_GameController*> open;
  PadStick stick;
};

Pads pads;

// While a controller is open SDL reads it only when polled, so waits sleep in slices this long.
constexpr int pad_poll_ms = 8;

void open_pad(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  if (SDL_GameController* pad = SDL_GameControllerOpen(device_index)) pads.open.push_back(pad);
}

void close_pad(SDL_JoystickID instance) {
  for (auto it = pads.open.begin(); it != pads.open.end(); ++it) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == instance) {
      SDL_GameControllerClose(*it);
      pads.open.erase(it);
      return;
    }
  }
}

void close_pads() {
  for (SDL_GameController* pad : pads.open) SDL_GameControllerClose(pad);
  pads = Pads{};
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

PadButton pad_button(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::south;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::east;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::west;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::north;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::back;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::left_shoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::right_shoulder;
    default:
      return PadButton::other;
  }
}

bool is_dpad(Uint8 button) {
  return button == SDL_CONTROLLER_BUTTON_DPAD_UP || button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
         button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

// Two arrows pressed together arrive as two events: the direction waits for the last.
bool more_queued(Uint32 type) { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type) > 0; }

void on_pad_button(const SDL_ControllerButtonEvent& press) {
  SDL_GameController* pad = SDL_GameControllerFromInstanceID(press.which);
  if (!pad) return;
  int32_t code = pad_button_code(pad_button(press.button));
  if (is_dpad(press.button)) {
    if (more_queued(SDL_CONTROLLERBUTTONDOWN)) return;
    auto held = [pad](SDL_GameControllerButton button) {
      return SDL_GameControllerGetButton(pad, button) != 0;
    };
    code = pad_direction_code(
        held(SDL_CONTROLLER_BUTTON_DPAD_UP), held(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
        held(SDL_CONTROLLER_BUTTON_DPAD_LEFT), held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
  }
  if (code >= 0) host_input_key(static_cast<uint16_t>(code));
}

void on_pad_axis(const SDL_ControllerAxisEvent& motion) {
  if (motion.axis != SDL_CONTROLLER_AXIS_LEFTX && motion.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  if (more_queued(SDL_CONTROLLERAXISMOTION)) return;
  SDL_GameController* pad = SDL_GameControllerFromInstanceID(motion.which);
  if (!pad) return;
  const int32_t code =
      pads.stick.moved_to(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                          SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
  if (code >= 0) host_input_key(static_cast<uint16_t>(code));
}

void handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      host_input_quit();
      break;
    case SDL_KEYDOWN:
      timing_note("key", static_cast<unsigned long long>(event.key.keysym.sym));
      on_key_down(event.key);
      break;
    case SDL_KEYUP:
      host_input_shift(shift_flags(event.key.keysym.mod));
      display.swallow_text = false;
      break;
    case SDL_TEXTINPUT:
      if (std::exchange(display.swallow_text, false)) break;
      for (uint16_t code : keymap_text(event.text.text)) host_input_key(code);
      break;
    case SDL_MOUSEMOTION:
      mouse_moved_to(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      mouse_moved_to(event.button.x, event.button.y);
      const int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                         : event.button.button == SDL_BUTTON_RIGHT  ? 1
                         : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
      if (button >= 0)
        host_input_mouse_button(static_cast<int16_t>(button), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_WINDOWEVENT:
      on_window_event(event.window);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      open_pad(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      close_pad(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      on_pad_button(event.cbutton);
      break;
    case SDL_CONTROLLERAXISMOTION:
      on_pad_axis(event.caxis);
      break;
    default:
      break;
  }
}

void check_signal() {
  if (quit_signal_arrived()) host_input_quit();
}

// The largest whole multiple of 640 x 480 that fits the desktop (room left for a title bar),
// or the one asked for on the command line while it fits.
int initial_scale() {
#ifdef __EMSCRIPTEN__
  return 1;  // the page scales the canvas
#endif
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return std::max(window_options.scale, 1);
  const int fitting =
      std::max(std::min(usable.w / screen_width, (usable.h - title_bar_px) / screen_height), 1);
  if (window_options.scale <= 0) return fitting;
  if (window_options.scale > fitting) {
    report_problem("a window at " + std::to_string(window_options.scale) +
                   "x does not fit the screen: it opens at " + std::to_string(fitting) + "x");
    return fitting;
  }
  return window_options.scale;
}

void close_display() {
  if (display.staging) SDL_FreeSurface(display.staging);
  if (display.window) SDL_DestroyWindow(display.window);
  display = Display{};
}

struct Audio {
  SDL_AudioDeviceID device = 0;
  AudioRender render = nullptr;
  int rate_hz = 0;
  bool dummy_driver = false;  // opened by SDL_AudioInit, closed by SDL_AudioQuit
  bool asleep = false;        // closed (in a page: suspended) while silent; render and rate_hz kept
  bool drained_seen = false;  // since drained_seen_ms
  uint64_t drained_seen_ms = 0;
};

Audio audio;
// Set by the speaker on the audio thread when nothing is left to play; cleared by a wake.
std::atomic<bool> audio_drained{false};
// The output closes once it has had nothing to play for this long (a tune's rests are within
// the tune, so they do not count). Closed, its thread no longer wakes dozens of times a second.
constexpr uint64_t audio_sleep_after_ms = 500;

// SDL_Quit, once nothing is open any more, also lets go of what SDL's helpers hold (D-Bus).
void quit_sdl_when_idle() {
  if (SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER) == 0 &&
      audio.device == 0)
    SDL_Quit();
}

// Runs on SDL's audio thread; audio.render and audio.rate_hz are set before the device
// starts and stay until it is closed.
void audio_callback(void*, Uint8* stream, int length_bytes) {
  audio.render(reinterpret_cast<int16_t*>(stream), length_bytes / 2, audio.rate_hz);
}

// Sound libraries write their own complaints to stderr while SDL looks for a device; the
// player gets one line from the game instead. Holds stderr on /dev/null while it lives.
class QuietStderr {
 public:
#if defined(__unix__) || defined(__APPLE__)
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0) close(null_fd);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_ = -1;
#else
  // A Windows window program has no console for the libraries to write to.
  QuietStderr() {}  // user-provided, so that holding one is no unused variable
#endif
};

SDL_AudioDeviceID open_audio_device(int desired_rate_hz, SDL_AudioSpec* granted) {
  SDL_AudioSpec wanted{};
  wanted.freq = desired_rate_hz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  wanted.callback = audio_callback;
  return SDL_OpenAudioDevice(nullptr, 0, &wanted, granted, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
}

// SDL falls back on drivers that show nothing when it finds no display; the game would then
// wait unseen. Those count only when SDL_VIDEODRIVER asks for them.
bool shows_nothing_unasked(const char* driver) {
  if (!driver) return true;
  const std::string_view name(driver);
  if (name != "offscreen" && name != "dummy") return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return !asked || name != asked;
}

bool init_video() {
  bool opened = false;
  {
    QuietStderr quiet;  // the display libraries' own complaints
    opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (!opened) {
    report_problem(std::string("cannot open the window: ") + SDL_GetError());
    return false;
  }
  if (shows_nothing_unasked(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    report_problem(
        "cannot open the window: no display found (DISPLAY and WAYLAND_DISPLAY lead nowhere)");
    return false;
  }
  return true;
}

// Main thread: closes an output that has had nothing to play for a while.
void pause_idle_audio() {
  if (!audio.device || audio.asleep) return;
#ifdef __EMSCRIPTEN__
  web_audio_advance();
#endif
  if (!audio_drained.load()) {
    audio.drained_seen = false;
    return;
  }
  const uint64_t now_ms = host_now_ms();
  if (!audio.drained_seen) {
    audio.drained_seen = true;
    audio.drained_seen_ms = now_ms;
  } else if (now_ms - audio.drained_seen_ms >= audio_sleep_after_ms) {
#ifdef __EMSCRIPTEN__
    // A page could open its output again only on the player's next key or click.
    web_audio_rest();
#else
    SDL_CloseAudioDevice(audio.device);
    audio.device = 0;
#endif
    audio.asleep = true;
  }
}

}  // namespace

void host_set_window_options(const HostWindowOptions& options) { window_options = options; }

bool host_open_display() {
  if (display.window) return true;
  // The value is the clock's origin, taken while the program was initialised, before main.
  timing_note("open", static_cast<unsigned long long>(clock_us(start_time)));
  // The game presents rarely and little changes between frames: it writes the window's own
  // pixels and sends only the changed parts, with no renderer or GPU context. SDL's own
  // environment variables still win over these hints.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!init_video()) return false;
#ifdef __EMSCRIPTEN__
  web_host_setup();
#endif
  quit_signals_install();
  const int scale = initial_scale();
  display.window = SDL_CreateWindow("Skrandel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    screen_width * scale, screen_height * scale, window_flags);
  if (display.window) {
    SDL_SetWindowMinimumSize(display.window, screen_width, screen_height);
    if (window_options.full_screen) toggle_full_screen();
  }
  if (!display.window || !renew_surface()) {
    report_problem(std::string("cannot open the window: ") + SDL_GetError());
    close_display();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
#ifndef __EMSCRIPTEN__
  // Controllers plugged in already arrive as added devices with the first events. A page
  // plays without: once asked for its gamepads, the browser keeps polling them (bench/web:
  // 1.5 % of a core more while the tab idles).
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
#endif
  return true;
}

void host_close_display() {
  if (!display.window) return;
  close_pads();
  close_display();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  quit_sdl_when_idle();
}

bool host_mouse_available() { return true; }

void host_present(const uint8_t* indices, const uint8_t (*palette)[3], bool pointer_visible) {
  if (!display.window) return;
#ifdef __EMSCRIPTEN__
  web_present(indices, palette);
#else
  if (!display.surface && !renew_surface()) return;
  uint32_t colours[16];
  map_colours(palette, colours);
  uint16_t changed_colours = 0;
  for (int i = 0; i < 16; ++i) {
    if (colours[i] != display.shown_colours[i]) changed_colours |= static_cast<uint16_t>(1u << i);
  }
  const std::vector<PictureRect> areas = changed_areas(display.shown, indices, changed_colours);
  const bool picture_changed = std::memcmp(display.shown, indices, sizeof display.shown) != 0;
  std::memcpy(display.shown, indices, sizeof display.shown);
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
#endif
  if (display.cursor_shown != static_cast<int>(pointer_visible)) {
    SDL_ShowCursor(pointer_visible ? SDL_ENABLE : SDL_DISABLE);
    display.cursor_shown = pointer_visible;
  }
}

void host_pump() {
  check_signal();
  pause_idle_audio();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // The quit request is looked at between events, and a close queued behind a burst of
  // window events counts at once: once the game is ending, the rest of the queue is moot.
  SDL_PumpEvents();
  if (SDL_HasEvent(SDL_QUIT)) host_input_quit();
  SDL_Event event;
  while (!kit_quit_requested() && SDL_PollEvent(&event)) {
    handle(event);
    check_signal();
  }
  check_signal();
}

uint64_t host_now_ms() {
  const auto elapsed = Clock::now() - start_time;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

int64_t host_calendar_seconds() { return static_cast<int64_t>(time(nullptr)); }

void host_wait(uint64_t deadline_ms, bool for_input) {
  (void)for_input;
  check_signal();
  pause_idle_audio();
  const uint64_t now_ms = host_now_ms();
  if (deadline_ms <= now_ms || quit_signal_arrived()) return;
  const int timeout_ms = static_cast<int>(std::min<uint64_t>(deadline_ms - now_ms, INT_MAX));
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return;
  }
  SDL_Event event;
#ifdef __EMSCRIPTEN__
  // SDL's own waits there poll every millisecond or spin.
  web_sleep_until_event(pads.open.empty() ? timeout_ms : std::min(timeout_ms, pad_poll_ms));
  if (SDL_PollEvent(&event)) handle(event);
#else
  if (pads.open.empty()) {
    if (SDL_WaitEventTimeout(&event, timeout_ms)) handle(event);
  } else if (SDL_PollEvent(&event)) {
    handle(event);
  } else {
    SDL_Delay(static_cast<Uint32>(std::min(timeout_ms, pad_poll_ms)));
  }
#endif
  check_signal();
}

bool host_audio_open(int desired_rate_hz, AudioRender render, int* granted_rate_hz) {
  if (audio.device || audio.asleep || !render || desired_rate_hz <= 0) return false;
  audio.render = render;
  SDL_AudioSpec granted{};
  std::string reason;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      audio.device = open_audio_device(desired_rate_hz, &granted);
      if (!audio.device) {
        reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      }
    } else {
      reason = SDL_GetError();
    }
  }
  if (!audio.device) report_problem("no sound device (" + reason + "): the game plays silent");
  if (!audio.device && SDL_AudioInit("dummy") == 0) {
    // No sound card: SDL does not fall back by itself, and the program must still run.
    audio.dummy_driver = true;
    audio.device = open_audio_device(desired_rate_hz, &granted);
    if (!audio.device) {
      SDL_AudioQuit();
      audio.dummy_driver = false;
    }
  }
  if (!audio.device) {
    audio.render = nullptr;
    return false;
  }
  audio.rate_hz = granted.freq;
  if (granted_rate_hz) *granted_rate_hz = granted.freq;
  audio_drained.store(false);
#ifdef __EMSCRIPTEN__
  web_audio_opened(audio.render, audio.rate_hz);
#endif
  SDL_PauseAudioDevice(audio.device, 0);
  return true;
}

void host_audio_wake() {
  audio_drained.store(false);
  audio.drained_seen = false;
  if (!audio.asleep) return;
  audio.asleep = false;
#ifdef __EMSCRIPTEN__
  web_audio_wake();
#else
  SDL_AudioSpec granted{};
  {
    QuietStderr quiet;
    audio.device = open_audio_device(audio.rate_hz, &granted);
  }
  if (!audio.device && !audio.dummy_driver) {
    // The device went away meanwhile: the tunes go on through SDL's silent driver, which
    // keeps their timing.
    report_problem(std::string("the sound device is gone (") + SDL_GetError() +
                   "): the game plays silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_AudioInit("dummy") == 0) {
      audio.dummy_driver = true;
      audio.device = open_audio_device(audio.rate_hz, &granted);
    }
  }
  if (!audio.device) return;
  audio.rate_hz = granted.freq;
  SDL_PauseAudioDevice(audio.device, 0);
#endif
}

void host_audio_drained() { audio_drained.store(true); }

void host_audio_close() {
  if (!audio.device && !audio.asleep && !audio.dummy_driver) return;
  if (audio.device) SDL_CloseAudioDevice(audio.device);
#ifdef __EMSCRIPTEN__
  web_audio_closed();
#endif
  if (audio.dummy_driver) {
    SDL_AudioQuit();
  } else {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  audio = Audio{};
  quit_sdl_when_idle();
}

const char* host_data_dir() {
  static const std::string dir = system_find_data_dir();
  return dir.c_str();
}
