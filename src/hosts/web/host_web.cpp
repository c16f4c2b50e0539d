// The browser's side of the SDL host; see host_web.h.
#include "hosts/web/host_web.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "input/keymap.h"
#include "kit/gfx.h"

namespace {

// clang-format off
// The program goes on in a task of its own, never inside the browser's handling of an input
// event: the browser then finishes that event and delivers the next before the program reads
// the mouse again. (A promise resolved in the handler would go on in its microtasks.)
EM_JS(void, install_page_tasks, (), {
  var channel = new MessageChannel();
  var queued = [];
  channel.port1.onmessage = function() {
    var task = queued.shift();
    if (task) task();
  };
  Module.skrandelPost = function(task) {
    queued.push(task);
    channel.port2.postMessage(0);
  };
  // A promise settled once: by the call arm hands its finish to, or after timeout_ms.
  Module.skrandelUntil = function(timeout_ms, arm) {
    return new Promise(function(resolve) {
      var done = false;
      var timer;
      function finish() {
        if (done) return;
        done = true;
        clearTimeout(timer);
        resolve();
      }
      timer = setTimeout(finish, timeout_ms);
      arm(finish);
    });
  };
});

EM_ASYNC_JS(void, sleep_until_woken, (int timeout_ms), {
  await Module.skrandelUntil(timeout_ms, function(finish) {
    Module.skrandelWake = function() { Module.skrandelPost(finish); };
  });
  Module.skrandelWake = null;
});

EM_JS(void, wake_sleeper, (), {
  if (Module.skrandelWake) Module.skrandelWake();
});

// Until the browser has started its next frame (whose input it delivers first), or
// timeout_ms in a tab that shows no frames.
EM_ASYNC_JS(void, wait_for_page_frame, (int timeout_ms), {
  await Module.skrandelUntil(timeout_ms, function(finish) {
    requestAnimationFrame(function() { Module.skrandelPost(finish); });
  });
});

EM_ASYNC_JS(void, let_page_run, (), {
  await new Promise(function(resolve) { Module.skrandelPost(resolve); });
});

// What the page's text field gave since the last pump, as UTF-8 in buffer; Backspace and
// Enter come as their own entries ("\b", "\r"). Returns the bytes written, -1 when none.
EM_JS(int, take_page_typing, (char* buffer, int size), {
  var typed = Module.skrandelTyped;
  if (!typed || typed.length === 0) return -1;
  return stringToUTF8(typed.shift(), buffer, size);
});

EM_JS(void, page_text_entry, (int open), {
  if (Module.skrandelTextEntry) Module.skrandelTextEntry(open !== 0);
});

EM_JS(void, page_card_text, (const char* text), {
  if (Module.skrandelCardText) Module.skrandelCardText(text ? UTF8ToString(text) : null);
});

EM_JS(void, page_title, (const char* title), {
  if (Module.skrandelTitle) Module.skrandelTitle(UTF8ToString(title));
});

EM_JS(int, page_num_lock, (), {
  return Module.skrandelNumLock ? 1 : 0;
});

// SDL keeps its one AudioContext in Module.SDL2.
EM_JS(int, audio_context_running, (), {
  var context = Module.SDL2 && Module.SDL2.audioContext;
  return context && context.state === 'running' ? 1 : 0;
});

// Suspended while the speaker has nothing to play. SDL resumes the context on the player's
// first key or click whatever its state, so a rested context goes back to rest at once.
EM_JS(void, audio_context_rest, (), {
  var context = Module.SDL2 && Module.SDL2.audioContext;
  if (!context) return;
  Module.skrandelAudioRest = true;
  if (!context.skrandelWatched) {
    context.skrandelWatched = true;
    context.addEventListener('statechange', function() {
      if (Module.skrandelAudioRest && context.state === 'running') context.suspend();
    });
  }
  if (context.state === 'running') context.suspend();
});

// Returns 0 when the context cannot start yet: the player has not pressed a key or clicked.
EM_JS(int, audio_context_wake, (), {
  var context = Module.SDL2 && Module.SDL2.audioContext;
  Module.skrandelAudioRest = false;
  if (!context) return 0;
  if (context.state === 'suspended') context.resume();
  return !navigator.userActivation || navigator.userActivation.hasBeenActive ? 1 : 0;
});
// One opaque 2D context, its pixels from the program's memory. A desynchronized canvas costs
// the browser markedly less for each frame shown (bench/web).
EM_JS(void, page_put_rgba, (const uint32_t* rgba, int left, int top, int width, int height), {
  if (!Module.skrandelContext) Module.skrandelContext = Module.canvas.getContext('2d', {alpha: false, desynchronized: true});
  var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  Module.skrandelContext.putImageData(new ImageData(bytes, width, height), left, top);
  if (Module.skrandelFrameShown) Module.skrandelFrameShown();
});
// clang-format on

// Longest wait for a frame while a button is held, or for the first frame to be painted: a
// hidden tab shows none.
constexpr int held_frame_wait_ms = 50;
constexpr int first_paint_wait_ms = 50;

void start_page_tasks() {
  static bool started = false;
  if (!std::exchange(started, true)) install_page_tasks();
}

struct PagePointer {
  unsigned held = 0;  // buttons down, bit 0 the left one
  bool frame_since_pump = false;
  // What came while the first frame showed without the window, when SDL's events may not
  // run yet: handed on once it is made.
  bool window_made = false;
  std::vector<SDL_Event> before_window;
};

PagePointer page_pointer;

Uint8 sdl_button(int button) {
  switch (button) {
    case 1:
      return SDL_BUTTON_MIDDLE;
    case 2:
      return SDL_BUTTON_RIGHT;
    default:
      return SDL_BUTTON_LEFT;
  }
}

void take_typing() {
  char text[64];
  for (int length = take_page_typing(text, sizeof text); length >= 0;
       length = take_page_typing(text, sizeof text)) {
    const std::string_view typed(text, static_cast<size_t>(length));
    HostKeyPress press;
    if (typed == "\b" || typed == "\r") {
      press.key = typed == "\b" ? HostKey::backspace : HostKey::enter;
      const KeyCode code = keymap_key_press(press);
      if (code.code >= 0) kbd_host_key(static_cast<uint16_t>(code.code));
      continue;
    }
    for (uint16_t code : keymap_text(typed)) kbd_host_key(code);
  }
}

int wake_on_event(void*, SDL_Event*) {
  wake_sleeper();
  return 0;
}

// After a resume is asked, the speaker waits this long for the device before the clock
// takes over again.
constexpr uint64_t resume_grace_ms = 250;
constexpr int drive_chunk_samples = 1024;

struct WebAudio {
  AudioRender speaker_render = nullptr;
  int rate_hz = 0;
  bool resume_asked = false;
  uint64_t resume_asked_ms = 0;
  bool driving = false;  // the host clock advances the speaker
  uint64_t drive_start_ms = 0;
  int64_t driven_samples = 0;  // since drive_start_ms
};

WebAudio web_audio;

// Renders, and drops, what the device would have played up to now.
void drive_by_clock(uint64_t now_ms) {
  if (!web_audio.driving) {
    web_audio.driving = true;
    web_audio.drive_start_ms = now_ms;
    web_audio.driven_samples = 0;
    return;
  }
  const int64_t due_samples =
      static_cast<int64_t>(now_ms - web_audio.drive_start_ms) * web_audio.rate_hz / 1000;
  int16_t chunk[drive_chunk_samples];
  while (web_audio.driven_samples < due_samples) {
    const int64_t left = due_samples - web_audio.driven_samples;
    const int count = left < drive_chunk_samples ? static_cast<int>(left) : drive_chunk_samples;
    web_audio.speaker_render(chunk, count, web_audio.rate_hz);
    web_audio.driven_samples += count;
  }
}

constexpr int screen_pixels = screen_width * screen_height;
constexpr int palette_size = 16;
// Dirty rows this close together go out as one rectangle: fewer, larger puts.
constexpr int band_join_rows = 8;

// The picture the page shows, so that a frame puts only the pixels that changed: a new index,
// or a colour whose palette entry moved.
struct PageFrame {
  uint8_t indices[screen_pixels] = {};
  uint8_t palette[palette_size][3] = {};
  bool shown = false;
  uint32_t rgba_of[palette_size] = {};  // canvas byte order: red first
  // Both pixels of a pair of indices (the first in the low nibble) at once: the first in the
  // low half, where a little-endian store puts it first.
  uint64_t rgba_of_pair[palette_size * palette_size] = {};
  uint32_t band[screen_pixels] = {};  // one rectangle's pixels on their way out
};

PageFrame page_frame;

struct Span {
  int left = screen_width;  // empty while left >= right
  int right = 0;
  bool empty() const { return left >= right; }
  void join(const Span& other) {
    left = std::min(left, other.left);
    right = std::max(right, other.right);
  }
};

uint32_t canvas_rgba(const uint8_t (&six_bit)[3]) {
  uint32_t rgba = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    const uint32_t six = std::min<uint32_t>(six_bit[c], 63);
    rgba |= ((six * 255 + 31) / 63) << (8 * c);
  }
  return rgba;
}

// Bit i set: colour i looks different now.
unsigned moved_colours(const uint8_t (*palette)[3]) {
  unsigned moved = 0;
  for (int i = 0; i < palette_size; ++i) {
    if (!page_frame.shown || std::memcmp(page_frame.palette[i], palette[i], 3) != 0)
      moved |= 1u << i;
  }
  return moved;
}

bool pixel_changed(uint8_t now, uint8_t before, unsigned moved) {
  return now != before || ((moved >> (now & 15)) & 1u) != 0;
}

Span changed_span(const uint8_t* now, const uint8_t* before, unsigned moved) {
  Span span;
  int x = 0;
  while (x < screen_width && !pixel_changed(now[x], before[x], moved)) ++x;
  if (x == screen_width) return span;
  span.left = x;
  x = screen_width;
  while (!pixel_changed(now[x - 1], before[x - 1], moved)) --x;
  span.right = x;
  return span;
}

void set_pair_colours() {
  for (int pair = 0; pair < palette_size * palette_size; ++pair) {
    page_frame.rgba_of_pair[pair] = page_frame.rgba_of[pair % palette_size] |
                                    uint64_t{page_frame.rgba_of[pair / palette_size]} << 32;
  }
}

// Eight indices a load: folded so that byte 2k holds indices 2k and 2k + 1, each pair's two
// colours are one lookup and one store.
void convert_row(const uint8_t* row, int width, uint32_t* out) {
  static_assert(std::endian::native == std::endian::little);
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    uint64_t eight;
    std::memcpy(&eight, row + x, sizeof eight);
    eight &= 0x0F0F0F0F0F0F0F0Full;
    eight |= eight >> 4;
    const uint64_t colours[4] = {page_frame.rgba_of_pair[eight & 0xFF],
                                 page_frame.rgba_of_pair[(eight >> 16) & 0xFF],
                                 page_frame.rgba_of_pair[(eight >> 32) & 0xFF],
                                 page_frame.rgba_of_pair[(eight >> 48) & 0xFF]};
    std::memcpy(out + x, colours, sizeof colours);
  }
  for (; x < width; ++x) out[x] = page_frame.rgba_of[row[x] & 15];
}

void put_band(const uint8_t* indices, int top, int bottom, const Span& span) {
  const int width = span.right - span.left;
  uint32_t* out = page_frame.band;
  for (int y = top; y < bottom; ++y, out += width)
    convert_row(indices + y * screen_width + span.left, width, out);
  page_put_rgba(page_frame.band, span.left, top, width, bottom - top);
}

}  // namespace

void web_present(const uint8_t* indices, const uint8_t (*palette)[3]) {
  const unsigned moved = moved_colours(palette);
  for (int i = 0; i < palette_size; ++i) page_frame.rgba_of[i] = canvas_rgba(palette[i]);
  if (moved != 0) set_pair_colours();
  int band_top = -1;
  int band_bottom = 0;
  Span band;
  for (int y = 0; y < screen_height; ++y) {
    const int offset = y * screen_width;
    const Span row = changed_span(indices + offset, page_frame.indices + offset, moved);
    if (row.empty()) continue;
    if (band_top >= 0 && y - band_bottom > band_join_rows) {
      put_band(indices, band_top, band_bottom, band);
      band_top = -1;
    }
    if (band_top < 0) {
      band_top = y;
      band = Span{};
    }
    band.join(row);
    band_bottom = y + 1;
  }
  if (band_top >= 0) put_band(indices, band_top, band_bottom, band);
  std::memcpy(page_frame.indices, indices, sizeof page_frame.indices);
  std::memcpy(page_frame.palette, palette, sizeof page_frame.palette);
  page_frame.shown = true;
  page_pointer.frame_since_pump = true;
}

void web_present_again() {
  if (page_frame.shown) put_band(page_frame.indices, 0, screen_height, Span{0, screen_width});
}

void web_wait_for_paint() {
  start_page_tasks();
  wait_for_page_frame(first_paint_wait_ms);
}

void web_host_setup() {
  // SDL would otherwise yield to the browser after every present.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
  start_page_tasks();
  SDL_AddEventWatch(wake_on_event, nullptr);
  page_pointer.window_made = true;
  for (SDL_Event& event : page_pointer.before_window) SDL_PushEvent(&event);
  page_pointer.before_window = {};
}

void web_before_pump() {
  // A held button is read again and again; the browser delivers its release only while the
  // program lets it run, and a step taken meanwhile would be a step the player never held.
  if (page_pointer.held != 0) {
    if (page_pointer.frame_since_pump) {
      wait_for_page_frame(held_frame_wait_ms);
    } else {
      let_page_run();
    }
  }
  page_pointer.frame_since_pump = false;
  take_typing();
}

void web_text_entry(bool open) { page_text_entry(open ? 1 : 0); }

void web_card_text(const char* text) { page_card_text(text); }

void web_title(const char* title) { page_title(title); }

extern "C" EMSCRIPTEN_KEEPALIVE void skrandel_pointer(int kind, int x, int y, int button) {
  SDL_Event event{};
  if (kind == 0) {
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
  } else {
    const bool down = kind == 1;
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = sdl_button(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    const unsigned bit = 1u << std::clamp(button, 0, 2);
    page_pointer.held = down ? (page_pointer.held | bit) : (page_pointer.held & ~bit);
  }
  if (page_pointer.window_made) {
    SDL_PushEvent(&event);
  } else {
    page_pointer.before_window.push_back(event);
  }
}

void web_sleep_until_event(int timeout_ms) {
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  sleep_until_woken(timeout_ms);
}

bool web_num_lock() { return page_num_lock() != 0; }

void web_audio_opened(AudioRender speaker_render, int rate_hz) {
  web_audio = WebAudio{};
  web_audio.speaker_render = speaker_render;
  web_audio.rate_hz = rate_hz;
}

void web_audio_closed() { web_audio = WebAudio{}; }

void web_audio_advance() {
  if (!web_audio.speaker_render) return;
  const uint64_t now_ms = host_now_ms();
  if (audio_context_running()) {
    web_audio.driving = false;
    web_audio.resume_asked = false;
    return;
  }
  if (web_audio.resume_asked && now_ms - web_audio.resume_asked_ms < resume_grace_ms) {
    web_audio.driving = false;  // the tune waits for the device
    return;
  }
  web_audio.resume_asked = false;
  drive_by_clock(now_ms);
}

void web_audio_rest() {
  audio_context_rest();
  web_audio.driving = false;
  web_audio.resume_asked = false;
}

void web_audio_wake() {
  web_audio.driving = false;
  web_audio.resume_asked = audio_context_wake() != 0;
  web_audio.resume_asked_ms = host_now_ms();
}
