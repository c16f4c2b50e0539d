// The host for play: a real window, keyboard, mouse and audio through SDL2.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/data_dir.h"
#include "platform/gfx.h"
#include "platform/host.h"
#include "platform/keymap.h"
#include "platform/poll.h"
#include "platform/quit_signals.h"
#ifdef __EMSCRIPTEN__
#include "platform/host_web.h"
#endif

namespace {

// With a renderer, the texture is created last, so a texture implies that the window and renderer
// exist too. Closing resets the whole struct, which also discards the colour cache and the cursor
// state.
struct Display {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // The 16 colours as ARGB, valid for the palette copied in lut_palette.
  uint32_t lut[16] = {};
  uint8_t lut_palette[16][3] = {};
  bool lut_valid = false;
  bool swallow_text = false;  // the last key press already gave this key's code
  bool clear_border = true;
  int cursor_shown = -1;  // as last asked of SDL, -1 before the first present
};

Display display;
HostWindowOptions window_options;

#ifdef __EMSCRIPTEN__
// The page scales the canvas and owns full screen: SDL keeps it at 640 x 480.
constexpr Uint32 window_flags = 0;
#else
constexpr Uint32 window_flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif

// Filled before main runs. host_now_ms counts from here on a monotonic clock, so a change of the
// calendar time does not move the game's time.
timespec start_time = [] {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}();

// The trace that bench/ reads: when SKRANDEL_TIMING_LOG names a file, each event appends a
// line "<CLOCK_MONOTONIC microseconds> <event> <value>". Unset, nothing is opened or written.
FILE* timing_log() {
  // The variable is looked up once, on the first call; later changes to the environment have no
  // effect.
  static FILE* const file = [] {
    const char* path = std::getenv("SKRANDEL_TIMING_LOG");
    FILE* opened = path && *path ? std::fopen(path, "a") : nullptr;
    // Line buffering hands each event to the system as its line ends, so little is lost if the
    // program stops abruptly.
    if (opened) std::setvbuf(opened, nullptr, _IOLBF, 0);
    return opened;
  }();
  return file;
}

void timing_note(const char* event, unsigned long long value) {
  FILE* log = timing_log();
  if (!log) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(log, "%lld %s %llu\n",
               static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000, event, value);
}

// A plain cast could wrap: 40000 would become -25536, while here it stays at the right edge as
// 32767.
int16_t clamp16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

int16_t shift_flags(Uint16 mod) {
  // Right shift is bit 0 and left shift bit 1, as in the PC BIOS flags; both held give 3.
  return static_cast<int16_t>(((mod & KMOD_RSHIFT) ? 1 : 0) | ((mod & KMOD_LSHIFT) ? 2 : 0));
}

// Shows the texture as it was last filled, so a window event can repaint without a new frame from
// the game.
void draw() {
  // The letterbox needs clearing only after the window changed; a frame covers the rest.
  if (display.clear_border) {
    SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(display.renderer);
    display.clear_border = false;
  }
  SDL_RenderCopy(display.renderer, display.texture, nullptr, nullptr);
  SDL_RenderPresent(display.renderer);
  timing_note("present", 0);
}

void toggle_full_screen() {
  const bool full = SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(display.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The window's size changes with the mode, so the old border must not remain around the picture.
  display.clear_border = true;
  draw();
}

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

// A key that matches no branch keeps the default key of HostKeyPress, with only its modifiers
// filled in.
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
    // The scancodes of A to Z are consecutive: a Cyrillic key in the place of C lies 2 after A and
    // gives 'c'. The test for the scancode mask keeps arrows and other named keys out of this
    // branch.
    press.letter = static_cast<char>('a' + (keysym.scancode - SDL_SCANCODE_A));
  } else if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    // Relies on HostKey listing f1 to f10 in a row: F3 is f1 + 2.
    press.key = static_cast<HostKey>(static_cast<int>(HostKey::f1) + (sym - SDLK_F1));
  } else if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
    // Keypad 1 to 9 must be consecutive in HostKey as well. SDL puts keypad 0 after 9, so it is
    // looked up in named_keys instead.
    press.key = static_cast<HostKey>(static_cast<int>(HostKey::keypad_1) + (sym - SDLK_KP_1));
  } else {
    for (const NamedKey& named : named_keys) {
      if (named.sym == sym) press.key = named.key;
    }
  }
  return press;
}

void on_key_down(const SDL_KeyboardEvent& key) {
  // The shift state goes first, so that it is already current when the key's code arrives.
  host_input_shift(shift_flags(key.keysym.mod));
  display.swallow_text = false;
  const bool alt = key.keysym.mod & KMOD_ALT;
  if (key.keysym.sym == SDLK_F11 ||
      (alt && (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER))) {
    display.swallow_text = true;
    // A held key repeats, which would flip the window back and forth; repeats are still consumed.
    if (!key.repeat) toggle_full_screen();
    return;
  }
  const KeyCode code = keymap_key_press(translate(key.keysym));
  display.swallow_text = code.swallow_text;
  // A negative code means the press itself types nothing; the character may still follow as
  // SDL_TEXTINPUT.
  if (code.code >= 0) host_input_key(static_cast<uint16_t>(code.code));
}

void on_window_event(const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // Shift may have been pressed or released while another window had the keyboard, so its
      // state is read afresh.
      host_input_shift(shift_flags(SDL_GetModState()));
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys and buttons held while the window loses the focus count as released.
      host_input_shift(0);
      // The numbers are those handle() gives the buttons: 0 left, 1 right, 2 middle.
      for (int16_t button = 0; button < 3; ++button) host_input_mouse_button(button, false);
      display.swallow_text = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      display.clear_border = true;
      // The page build has a window but no renderer, so there is nothing to redraw here.
      if (display.renderer) draw();
      break;
    default:
      break;
  }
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
      // The press is over; a mark left standing would swallow text typed by a later key.
      display.swallow_text = false;
      break;
    case SDL_TEXTINPUT:
      // Reading the mark also clears it, so one press drops at most one text event and a character
      // does not arrive twice.
      if (std::exchange(display.swallow_text, false)) break;
      // One text event may carry several characters, each of which becomes its own key code.
      for (uint16_t code : keymap_text(event.text.text)) host_input_key(code);
      break;
    case SDL_MOUSEMOTION:
      // With the renderer's logical size set, SDL reports positions in picture coordinates,
      // whatever the window's scale.
      host_input_mouse_move(clamp16(event.motion.x), clamp16(event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The position is sent before the button, so a click counts where it was made even if no
      // motion event came first.
      host_input_mouse_move(clamp16(event.button.x), clamp16(event.button.y));
      const int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                         : event.button.button == SDL_BUTTON_RIGHT  ? 1
                         : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
      // Buttons beyond the first three are ignored, though their position has been passed on.
      if (button >= 0)
        host_input_mouse_button(static_cast<int16_t>(button), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_WINDOWEVENT:
      on_window_event(event.window);
      break;
    default:
      break;
  }
}

void check_signal() {
  // A signal becomes an ordinary quit request here, on the program's normal path and not inside a
  // handler.
  if (quit_signal_arrived()) host_input_quit();
}

// The largest whole multiple of 640 x 480 that fits the desktop.
int initial_scale() {
#ifdef __EMSCRIPTEN__
  return 1;
#endif
  // A scale asked for by the user is taken as it is, without checking it against the desktop.
  if (window_options.scale > 0) return window_options.scale;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  // The smaller ratio wins, with 32 rows of height held back: 1920 x 1080 gives min(3, 1048 / 480
  // = 2), a window of 1280 x 960.
  const int scale = std::min(usable.w / screen_width, (usable.h - 32) / screen_height);
  // A desktop smaller than the picture divides to 0, which would make a window without size.
  return std::max(scale, 1);
}

void show_pointer(bool visible) {
  // The starting value -1 equals neither 0 nor 1, so the first call after opening always reaches
  // SDL.
  if (display.cursor_shown == static_cast<int>(visible)) return;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  display.cursor_shown = visible;
}

void close_display() {
  // Children go before their owners: the texture belongs to the renderer, and the renderer draws
  // to the window. The tests let this clean up after an opening that got only part of the way.
  if (display.texture) SDL_DestroyTexture(display.texture);
  if (display.renderer) SDL_DestroyRenderer(display.renderer);
  if (display.window) SDL_DestroyWindow(display.window);
  display = Display{};
}

struct Audio {
  // 0 means closed, as SDL gives no opened device that number.
  SDL_AudioDeviceID device = 0;
  AudioRender render = nullptr;
  int rate_hz = 0;
  bool dummy_driver = false;  // opened by SDL_AudioInit, closed by SDL_AudioQuit
};

Audio audio;

// SDL_Quit, once nothing is open any more, also lets go of what SDL's helpers hold (D-Bus).
void quit_sdl_when_idle() {
  // SDL_WasInit does not count a driver started with SDL_AudioInit, so the device is tested as
  // well.
  if (SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO) == 0 && audio.device == 0) SDL_Quit();
}

// Runs on SDL's audio thread; audio.render and audio.rate_hz are set before the device
// starts and stay until it is closed.
void audio_callback(void*, Uint8* stream, int length_bytes) {
  // Samples are mono and 16 bits wide, so a buffer of 2048 bytes asks for 1024 of them.
  audio.render(reinterpret_cast<int16_t*>(stream), length_bytes / 2, audio.rate_hz);
}

SDL_AudioDeviceID open_audio_device(int desired_rate_hz, SDL_AudioSpec* granted) {
  SDL_AudioSpec wanted{};
  wanted.freq = desired_rate_hz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  wanted.callback = audio_callback;
  // Only the rate may differ from the request; SDL converts format and channels itself, so the
  // callback can count on 16-bit mono.
  return SDL_OpenAudioDevice(nullptr, 0, &wanted, granted, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
}

}  // namespace

void host_set_window_options(const HostWindowOptions& options) { window_options = options; }

bool host_open_display() {
  // Opening twice is harmless: the window in use is kept.
  if (display.window) return true;
  // The value is the clock's origin, taken while the program was initialised, before main.
  timing_note("open", static_cast<unsigned long long>(start_time.tv_sec) * 1000000 +
                          static_cast<unsigned long long>(start_time.tv_nsec / 1000));
  // The lean path: the game presents rarely, so a software renderer without a GPU context
  // costs far less memory. SDL's own environment variables still win over these hints.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Without this SDL would install its own SIGINT and SIGTERM handlers. It must be set before SDL
  // is initialised, and our own are installed after.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
#ifdef __EMSCRIPTEN__
  web_host_setup();
#endif
  quit_signals_install();
  const int scale = initial_scale();
  display.window = SDL_CreateWindow("Skrandel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    screen_width * scale, screen_height * scale, window_flags);
#ifdef __EMSCRIPTEN__
  // The page draws the picture itself (web_present): SDL needs no renderer there.
  if (display.window) {
    SDL_ShowCursor(SDL_DISABLE);
    return true;
  }
#endif
  if (display.window) display.renderer = SDL_CreateRenderer(display.window, -1, 0);
  if (display.renderer) {
    display.texture = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
  }
  // A missing texture stands for a failure at any of the three steps, so one branch undoes them
  // all.
  if (!display.texture) {
    close_display();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_RenderSetLogicalSize(display.renderer, screen_width, screen_height);
  SDL_RenderSetIntegerScale(display.renderer, SDL_TRUE);
  SDL_ShowCursor(SDL_DISABLE);
  void* pixels = nullptr;
  int pitch = 0;
  // A new streaming texture has undefined contents, so it is blackened before the first draw. Rows
  // are cleared one by one because the pitch may be wider than the picture.
  if (SDL_LockTexture(display.texture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < screen_height; ++y) {
      std::memset(static_cast<uint8_t*>(pixels) + y * pitch, 0, screen_width * 4);
    }
    SDL_UnlockTexture(display.texture);
  }
  // The new window is not full screen yet, so toggling turns it on.
  if (window_options.full_screen) toggle_full_screen();
  draw();
  return true;
}

void host_close_display() {
  if (!display.window) return;
  close_display();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  quit_sdl_when_idle();
}

bool host_mouse_available() { return true; }

void host_present(const uint8_t* indices, const uint8_t (*palette)[3], bool pointer_visible) {
#ifdef __EMSCRIPTEN__
  web_present(indices, palette);
  show_pointer(pointer_visible);
  return;
#endif
  if (!display.texture) return;
  // The ARGB values are worked out again only when the palette differs from the last one used.
  if (!display.lut_valid || std::memcmp(display.lut_palette, palette, sizeof display.lut_palette)) {
    for (int i = 0; i < 16; ++i) {
      uint32_t argb = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const uint32_t six = std::min<uint32_t>(palette[i][c], 63);
        // Components land at bits 16, 8 and 0: the entry (63, 0, 0) becomes 0xFFFF0000.
        argb |= ((six * 255 + 31) / 63) << (16 - 8 * c);
      }
      display.lut[i] = argb;
    }
    std::memcpy(display.lut_palette, palette, sizeof display.lut_palette);
    display.lut_valid = true;
  }
  void* pixels = nullptr;
  int pitch = 0;
  // If the texture cannot be locked, this frame is dropped and the previous picture stays.
  if (SDL_LockTexture(display.texture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < screen_height; ++y) {
    // The pitch counts bytes, so the row is found before the cast to 32-bit pixels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint8_t* source = indices + y * screen_width;
    // The mask keeps every index within the 16 entries of the table.
    for (int x = 0; x < screen_width; ++x) row[x] = display.lut[source[x] & 15];
  }
  SDL_UnlockTexture(display.texture);
  draw();
  // Which picture was shown, so that a frame whose colours alone changed can be told apart.
  if (timing_log()) {
    const std::string_view frame(reinterpret_cast<const char*>(indices),
                                 static_cast<size_t>(screen_width) * screen_height);
    timing_note("frame", std::hash<std::string_view>{}(frame));
  }
  show_pointer(pointer_visible);
}

void host_pump() {
  // Signals are looked at before the video test, so they count even when no window is open.
  check_signal();
#ifdef __EMSCRIPTEN__
  web_audio_advance();
#endif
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
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond part may be negative, hence signed arithmetic: from 5.9 s to 7.1 s is
  // 2000000000 - 800000000 ns, or 1200 ms.
  const int64_t elapsed_ns = (static_cast<int64_t>(now.tv_sec) - start_time.tv_sec) * 1000000000 +
                             (now.tv_nsec - start_time.tv_nsec);
  return static_cast<uint64_t>(elapsed_ns / 1000000);
}

int64_t host_calendar_seconds() { return static_cast<int64_t>(time(nullptr)); }

void host_wait(uint64_t deadline_ms, bool for_input) {
  (void)for_input;
  check_signal();
  const uint64_t now_ms = host_now_ms();
  if (deadline_ms <= now_ms || quit_signal_arrived()) return;
  // SDL takes an int, so a far deadline is cut to about 24 days; waking early does no harm, as
  // kit_wait_until_ms checks the clock again.
  const int timeout_ms = static_cast<int>(std::min<uint64_t>(deadline_ms - now_ms, INT_MAX));
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    // Split into whole seconds and nanoseconds: 1500 ms is 1 s and 500000000 ns. A signal may end
    // this sleep early.
    const timespec pause{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
    return;
  }
  SDL_Event event;
#ifdef __EMSCRIPTEN__
  web_sleep_until_event(timeout_ms);
  if (SDL_PollEvent(&event)) handle(event);
#else
  // The wait takes just one event off the queue; the others are left for the next host_pump.
  if (SDL_WaitEventTimeout(&event, timeout_ms)) handle(event);
#endif
  check_signal();
}

bool host_audio_open(int desired_rate_hz, AudioRender render, int* granted_rate_hz) {
  // One device at a time: a second open is refused until host_audio_close has run.
  if (audio.device || !render || desired_rate_hz <= 0) return false;
  audio.render = render;
  SDL_AudioSpec granted{};
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    audio.device = open_audio_device(desired_rate_hz, &granted);
    // Undoes the initialisation, so that the dummy driver below starts from a closed audio
    // subsystem.
    if (!audio.device) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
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
#ifdef __EMSCRIPTEN__
  audio.render = web_audio_opened(audio.render, audio.rate_hz);
#endif
  // SDL opens devices paused. Starting it last ensures that the callback finds the render function
  // and the granted rate in place.
  SDL_PauseAudioDevice(audio.device, 0);
  return true;
}

void host_audio_close() {
  if (!audio.device) return;
  // After this the callback no longer runs, so the fields it reads can be cleared below.
  SDL_CloseAudioDevice(audio.device);
#ifdef __EMSCRIPTEN__
  web_audio_closed();
#endif
  // Each way of starting audio must be ended by its own counterpart.
  if (audio.dummy_driver) {
    SDL_AudioQuit();
  } else {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  audio = Audio{};
  quit_sdl_when_idle();
}

void host_audio_sound_queued() {
#ifdef __EMSCRIPTEN__
  web_audio_sound_queued();
#endif
}

const char* host_data_dir() {
  // The search runs once. The static string also keeps the returned pointer valid for later
  // callers, and it is empty when no folder was found.
  static const std::string dir = platform_find_data_dir();
  return dir.c_str();
}
