// What the SDL host's files share: the window, the pads, the audio and the trace. Each file
// holds one concern; a file ending in _web takes the place of its partner in a web page.
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "hosts/picture_scale.h"
#include "input/pad.h"
#include "kit/gfx.h"
#include "system/host.h"

namespace sdl_host {

constexpr int picture_pixels = screen_width * screen_height;

// --- the window (window.cpp) ---------------------------------------------------------------
struct Display {
  SDL_Window* window = nullptr;
  // Open, the window still to be made at the next wait (open_due_window).
  bool window_due = false;
  // The window's own pixels (SDL's surface, or the shared pixels); null after the window
  // changed size.
  SDL_Surface* surface = nullptr;
  // Where the picture is drawn when the window's pixels are not 32-bit with 8-bit channels.
  SDL_Surface* staging = nullptr;
  PictureScaler scaler;
  // What the window shows, so that a present sends only what changed (the picture itself in
  // shown_picture).
  uint8_t shown_palette[16][3] = {};
  uint32_t shown_colours[16] = {};
  // Where the colours colour_areas_of show in shown_picture (none known when 0).
  uint16_t colour_areas_of = 0;
  std::vector<PictureRect> colour_areas;
  bool swallow_text = false;  // the last key press already gave this key's code
  int cursor_shown = -1;      // as last asked of SDL, -1 before the first present
  // The window to come back to from full screen.
  SDL_Rect windowed{};
  bool windowed_known = false;
  // Full screen made by covering the screen, where no window manager would do it.
  bool covering_screen = false;
};

extern Display display;
// Apart from the display, whose defaults are not all zero: kept in the program's zeroed
// memory, not as 300 KB of zeros in its file.
extern uint8_t shown_picture[picture_pixels];
extern HostWindowOptions window_options;

void redraw();  // the whole picture again, on the window's new pixels
// Makes the window of a display that counted as open without one; on failure the game is
// asked to quit, as it would have been had the display not opened.
void open_due_window();
// SDL_Quit, once nothing is open any more, also lets go of what SDL's helpers hold (D-Bus).
void quit_sdl_when_idle();

// --- the window's size: full screen, scale, minimum (window_size.cpp, _web) ----------------
Uint32 window_flags();
// The multiple of 640 x 480 the window opens at.
int initial_scale();
void toggle_full_screen();
// Full screen or not, and the scale the windowed size holds (the page's: none).
HostWindowOptions window_state();
// True when the window was too small and was made larger.
bool keep_minimum_size();

// True when the window is on an X server that no window manager runs: nobody there acts on
// a request for full screen, so the window must cover the screen by itself
// (window_manager.cpp, or window_manager_x11.cpp where X11 is found).
bool x11_window_manager_missing(SDL_Window* window);
// Asks the X server to tell when the window is fully covered by others (SDL does not).
void x11_watch_covering(SDL_Window* window);
// True when msg told that; covered says whether the window is now fully covered.
bool x11_covering_changed(const SDL_SysWMmsg* msg, bool* covered);

// --- the picture (present.cpp, _web) -------------------------------------------------------
// False where the picture is shown without the window (a page draws on its canvas itself):
// the first frame then shows before the window is made, at the program's first wait.
bool picture_needs_window();
// Before the due window is made: the first frame gets the chance to be seen.
void let_first_frame_show();
// After the window was made or changed size: its new pixels, the picture's new fit, all of it
// drawn.
bool renew_surface();
// False when the window has no pixels to show it on.
bool present_picture(const uint8_t* indices, const uint8_t (*palette)[3]);
// All of the window's pixels sent again, as they are (the window was uncovered).
void show_window_again();

// --- the window's pixels shared with the X server (shared_pixels_x11.cpp, or shared_pixels.cpp
// where there is no X11) --------------------------------------------------------------------
// Pixels of the window's size, the server's to read, that are sent without a round trip; null
// where there are none to be had (no X11, a display on another machine, any X error).
SDL_Surface* shared_pixels_open(SDL_Window* window);
void shared_pixels_close();
// True when the server refused them since they were opened: SDL's surface must take over.
bool shared_pixels_failed();
// Before the pixels are written again: waits for the server when it may still be reading.
void shared_pixels_before_drawing();
// False when there are no shared pixels to send.
bool shared_pixels_send(const SDL_Rect* rects, int count);

// --- events (pump.cpp; events.cpp, _web) ---------------------------------------------------
void handle(const SDL_Event& event);
void check_signal();
// Before the window is made, once the video is up: also the quit signals.
void prepare_events();
// Once the window shows: where controllers are read, they arrive as added devices.
void start_controller_events();
// Sleeps until an event or timeout_ms; what it found is left to the pump. True when it
// pumped the events already.
bool wait_for_event(int timeout_ms);
// At the start of each pump, before SDL's events are taken.
void before_pump();
bool num_lock_on(Uint16 mod);
// The window's title told to the page as well, which shows it outside the picture; a desktop
// window's own title bar is all.
void tell_title(const char* title);

// --- keys (keys.cpp) -----------------------------------------------------------------------
int16_t shift_flags(Uint16 mod);
void on_key_down(const SDL_KeyboardEvent& key);

// --- game controllers (pads.cpp) -----------------------------------------------------------
struct Pads {
  std::vector<SDL_GameController*> open;
  PadStick stick;
};

extern Pads pads;

// While a controller is open SDL reads it only when polled, so waits sleep in slices this long.
constexpr int pad_poll_ms = 8;

void open_pad(int device_index);
void close_pad(SDL_JoystickID instance);
void close_pads();
void on_pad_button(const SDL_ControllerButtonEvent& press);
void on_pad_axis(const SDL_ControllerAxisEvent& motion);

// --- audio (audio.cpp; audio_output.cpp, _web) ----------------------------------------------
struct Audio {
  SDL_AudioDeviceID device = 0;
  AudioRender render = nullptr;
  int rate_hz = 0;
  bool dummy_driver = false;  // opened by SDL_AudioInit, closed by SDL_AudioQuit
  bool asleep = false;        // closed (in a page: suspended) while silent; render and rate_hz kept
  bool waking = false;        // sound queued while the device still closes: opened after it
  bool drained_seen = false;  // since drained_seen_ms
  uint64_t drained_seen_ms = 0;
};

extern Audio audio;

// Main thread: closes an output that has had nothing to play for a while.
void pause_idle_audio();
// How long a wait may sleep before pause_idle_audio has to look again (host_wait_forever
// while the output rests or is closed).
uint64_t audio_wake_in_ms();
// SDL's audio subsystem, started once (false when it cannot start) and stopped if started.
bool start_audio_subsystem();
void stop_audio_subsystem();
SDL_AudioDeviceID open_audio_device(int desired_rate_hz, SDL_AudioSpec* granted);
// What the output does beside SDL's device: in a web page the page's audio runs by itself.
void output_advance();  // from the pump and the wait, while the output is awake or waking
void output_rest();     // nothing to play for a while
void output_wake();     // sound queued after a rest
void output_opened();
void output_closed();
// True where the device opens only once the first tune wakes the output.
bool output_opens_on_wake();

// Sound libraries write their own complaints to stderr while SDL looks for a device; the
// player gets one line from the game instead. Holds stderr on /dev/null while it lives
// (quiet_stderr_posix.cpp, _win).
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// --- the trace (trace.cpp) -----------------------------------------------------------------
// steady_clock is CLOCK_MONOTONIC where that exists, so the trace keeps that clock.
using Clock = std::chrono::steady_clock;
extern const Clock::time_point start_time;

long long clock_us(Clock::time_point at);
// The trace that bench/ reads: when SKRANDEL_TIMING_LOG names a file, each event appends a
// line "<CLOCK_MONOTONIC microseconds> <event> <value>". Unset, nothing is opened or written.
FILE* timing_log();
void timing_note(const char* event, unsigned long long value);
// The same from any thread; it leaves the main thread's idle alone.
void timing_note_aside(const char* event, unsigned long long value);
// A key or click received.
void timing_note_input(const char* event, unsigned long long value);
// Each wait; "idle" when the program comes to wait for the player, once until something else
// is noted: a script acts once the program has taken in what came before.
void timing_note_wait(bool for_input);

}  // namespace sdl_host
