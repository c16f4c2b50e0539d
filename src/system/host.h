// The one seam to the outside world. Exactly one host is linked into each program:
// hosts/sdl (a real window) or hosts/headless (virtual clock, scripted input).
#pragma once
#include <cstdint>
#include <span>

// --- implemented by the host -------------------------------------------------------------
// What the player asked of the window on the command line; given before host_open_display.
// A host without a window ignores it.
struct HostWindowOptions {
  bool full_screen = false;
  int scale = 0;  // a whole multiple of 640 x 480; 0 lets the host choose
};
void host_set_window_options(const HostWindowOptions& options);
// The window as it is now: full screen or not, and the whole multiple of 640 x 480 its
// windowed size holds (a host without a window answers what it was given).
HostWindowOptions host_window_state();
// The window's title ("Skrandel" until set); a host without a window keeps it for its tests.
void host_set_title(const char* title);
bool host_open_display();  // false when no display can be opened
void host_close_display();
bool host_mouse_available();  // what the mouse driver's reset answers
// Shows 640 x 480 colour indices through the 16-entry palette (6-bit components).
void host_present(const uint8_t* indices, const uint8_t (*palette)[3], bool pointer_visible);
// Moves pending host events into the rooms (the calls of the last part below).
void host_pump();
uint64_t host_now_ms();           // monotonic milliseconds since start
int64_t host_calendar_seconds();  // seconds since 1970
// Sleeps until an event arrives or the clock reaches deadline_ms (host_wait_forever: no
// deadline). for_input tells that the program is idle waiting for the player (the headless
// host quits when its script is done). A host may leave the events it woke for to the next
// host_pump.
constexpr uint64_t host_wait_forever = UINT64_MAX;
void host_wait(uint64_t deadline_ms, bool for_input);
// False while nothing of the picture can be seen (the window minimised or covered, the tab
// hidden): the program then neither presents nor wakes for its ticks, and catches up when it
// is shown, which ends a host_wait.
bool host_picture_shown();
// Audio: the host calls render from its audio thread for mono 16-bit samples.
using AudioRender = void (*)(int16_t* samples, int count, int rate_hz);
bool host_audio_open(int desired_rate_hz, AudioRender render, int* granted_rate_hz);
void host_audio_close();
// The speaker's word on the output: host_audio_wake (main thread) after it queued sound, and
// host_audio_drained (from inside render, where nothing was left to play). Between the two
// a host may close the output, which then costs nothing while the game waits.
void host_audio_wake();
void host_audio_drained();
// The program reads a line of text (open) or has done so: a host whose player may have no
// keyboard offers one meanwhile.
void host_text_entry(bool open);
// The words of the card now shown, as UTF-8 lines (null once it closes): a page lays them out
// as text of its own where the picture's would be too small to read. The first line is the
// title. A line holding tabs is a table's row, its cells between them; a run of such lines is
// one table, its first row the headings. A caret mark stands where typed text goes.
void host_card_text(const char* text);
constexpr char card_text_cell_break = '\t';
constexpr uint32_t card_text_caret = 0x2038;  // ‸, which no name in code page 437 can hold
// The folder that holds the program's pictures besides the current directory ("" if none).
const char* host_data_dir();
// A data file the program carries inside itself (a page's pictures), by its plain name, as
// "icons.pcx": read before any folder, and without a file system. Empty when there is none.
std::span<const uint8_t> host_builtin_file(const char* name);

// --- implemented by the kit and the input, called by the host from host_pump -------------
void kbd_host_key(uint16_t bios_code);     // one BIOS key code, ASCII or scan code * 256
void kbd_host_shift(int16_t shift_flags);  // bit 0 right Shift, bit 1 left Shift
void mouse_host_move(int16_t x, int16_t y);
void mouse_host_button(int16_t button, bool down);  // 0 = left
void kit_host_quit();
