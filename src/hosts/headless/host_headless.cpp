// The host for tests: a virtual clock that moves only when the program waits, a script of
// timed input, and the presented frame kept for inspection.
#include "hosts/headless/host_headless.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "kit/gfx.h"
#include "kit/png_write.h"
#include "system/data_dir.h"
#include "system/host.h"
#include "system/quit_signals.h"

namespace {

constexpr int64_t default_calendar_seconds = 946728000;  // 2000-01-01 12:00:00 UTC

enum class EventKind { key, shift, move, button, call, quit };

// Which fields count depends on kind: key uses code and a (the shift flags), shift uses a alone,
// move uses a and b as x and y, button uses down, and call uses action. quit needs none of them.
struct ScriptEvent {
  EventKind kind = EventKind::quit;
  uint32_t after_ms = 0;
  uint16_t code = 0;
  int16_t a = 0, b = 0;
  bool down = false;
  std::function<void()> action;
};

// All of the host's state sits in this one struct, and headless_reset assigns a fresh one over it.
// A new field therefore needs an initializer here that is right for the start of a test, and
// nothing else.
struct Headless {
  uint64_t clock_ms = 0;
  bool card_shown = false;
  std::string card_text;
  std::deque<ScriptEvent> script;
  uint64_t anchor_ms = 0;  // the head of the script is due at anchor_ms + its after_ms

  int64_t calendar_seconds = default_calendar_seconds;
  uint64_t calendar_set_ms = 0;

  bool display_available = true;
  bool audio_available = true;
  bool mouse_available = true;
  bool picture_shown = true;
  std::string title = "Skrandel";
  HostWindowOptions window_options;
  int audio_rate_hz = 48000;
  // Kept apart from data_dir because an empty string is a valid folder and can't stand for "not
  // looked up yet".
  bool data_dir_set = false;
  std::string data_dir;
  std::map<std::string, std::vector<uint8_t>, std::less<>> builtin_files;

  std::array<uint8_t, static_cast<size_t>(screen_width) * screen_height> frame{};
  uint8_t palette[16][3] = {};
  int present_count = 0;
  bool pointer_visible = false;
  std::function<void()> on_present;
  int wait_count = 0;
  bool logging_calls = false;
  std::vector<std::string> calls;

  AudioRender render = nullptr;
  int open_rate_hz = 0;
  uint64_t audio_open_ms = 0;
  uint64_t audio_rendered = 0;
  bool keep_audio = false;
  std::vector<int16_t> kept_samples;
};

Headless h;

// A call into the seam, for the call log. A run of presents, or of waits for the player, is
// one entry: how many there are follows the clock, not the order of what the program does.
void note_call(std::string call) {
  if (!h.logging_calls) return;
  const bool runs = call == "present" || call == "idle";
  // Only the last entry is compared, so present, present, idle, present is logged as three
  // entries.
  if (runs && !h.calls.empty() && h.calls.back() == call) return;
  h.calls.push_back(std::move(call));
}

// The target is the whole sample count owed since the open, not a count per step, so the rounding
// never adds up: at 44100 Hz ten steps of 1 ms end at 441 samples, where ten separate steps of 44
// would give 440.
void render_audio_to_now() {
  if (!h.render) return;
  const uint64_t target =
      (h.clock_ms - h.audio_open_ms) * static_cast<uint64_t>(h.open_rate_hz) / 1000;
  // One chunk bounds a single render call, so a long wait is cut up: 250 ms at 48000 Hz is 12000
  // samples, rendered as 4800, 4800 and 2400.
  int16_t chunk[4800];
  while (h.audio_rendered < target) {
    const int count = static_cast<int>(std::min<uint64_t>(target - h.audio_rendered, 4800));
    h.render(chunk, count, h.open_rate_hz);
    if (h.keep_audio) h.kept_samples.insert(h.kept_samples.end(), chunk, chunk + count);
    h.audio_rendered += static_cast<uint64_t>(count);
  }
}

// Time never runs backwards here: a moment already past leaves the clock alone. The clock is set
// first because the rendering reads it, and audio has caught up before an event due at that moment
// is delivered.
void advance_to(uint64_t ms) {
  if (ms <= h.clock_ms) return;
  h.clock_ms = ms;
  render_audio_to_now();
}

// The anchor moves only when the script was empty; otherwise the event at the head would have its
// delay started again. The caller fills in the returned event at once, since the reference dies
// when the event is delivered.
ScriptEvent& add(EventKind kind, uint32_t after_ms) {
  if (h.script.empty()) h.anchor_ms = h.clock_ms;
  ScriptEvent& event = h.script.emplace_back();
  event.kind = kind;
  event.after_ms = after_ms;
  return event;
}

// The script must not be empty; callers check that first.
uint64_t head_due_ms() { return h.anchor_ms + h.script.front().after_ms; }

// Delivers the head of the script when it is due; one event per call.
void deliver_due() {
  if (h.script.empty() || head_due_ms() > h.clock_ms) return;
  // The event is taken out before it acts, because a call's action may itself add events or reset
  // the host.
  ScriptEvent event = std::move(h.script.front());
  h.script.pop_front();
  // Counted from the actual delivery, not the due time: an event due at 100 ms but delivered at
  // 130 ms puts a following one with after_ms 50 at 180 ms.
  h.anchor_ms = h.clock_ms;
  switch (event.kind) {
    case EventKind::key:
      kbd_host_shift(event.a);
      kbd_host_key(event.code);
      break;
    case EventKind::shift:
      kbd_host_shift(event.a);
      break;
    case EventKind::move:
      mouse_host_move(event.a, event.b);
      break;
    case EventKind::button:
      mouse_host_button(0, event.down);
      break;
    case EventKind::call:
      if (event.action) event.action();
      break;
    case EventKind::quit:
      kit_host_quit();
      break;
  }
}

}  // namespace

// --- the host ----------------------------------------------------------------------------

void host_set_window_options(const HostWindowOptions& options) { h.window_options = options; }

HostWindowOptions host_window_state() { return h.window_options; }

void host_set_title(const char* title) { h.title = title; }

const char* headless_title() { return h.title.c_str(); }

bool host_open_display() {
  note_call("open_display");
  if (h.display_available) quit_signal_install();
  return h.display_available;
}

void host_close_display() { note_call("close_display"); }

bool host_mouse_available() {
  note_call("mouse_available");
  return h.mouse_available;
}

void host_text_entry(bool open) { note_call(open ? "text_entry(open)" : "text_entry(closed)"); }
void host_card_text(const char* text) {
  // Null takes the card down, while an empty string is a card shown without words; the text alone
  // could not tell the two apart.
  h.card_shown = text != nullptr;
  h.card_text = text ? text : "";
}

const std::string& headless_card_text() { return h.card_text; }
bool headless_card_shown() { return h.card_shown; }

// indices must hold a full screen of bytes and palette 16 colours, as both are copied whole. The
// watcher runs last, so it finds this frame, its palette and the raised count in place.
void host_present(const uint8_t* indices, const uint8_t (*palette)[3], bool pointer_visible) {
  std::memcpy(h.frame.data(), indices, h.frame.size());
  std::memcpy(h.palette, palette, sizeof h.palette);
  h.pointer_visible = pointer_visible;
  ++h.present_count;
  note_call("present");
  if (h.on_present) h.on_present();
}

// Pumping never moves the clock, so a loop that pumps without ever calling host_wait sees no time
// pass and gets no event that is due later.
void host_pump() {
  if (quit_signal_arrived()) kit_host_quit();
  deliver_due();
}

uint64_t host_now_ms() { return h.clock_ms; }

int64_t host_calendar_seconds() {
  note_call("calendar_seconds");
  return h.calendar_seconds + static_cast<int64_t>((h.clock_ms - h.calendar_set_ms) / 1000);
}

// Returns early when a script event falls due by the deadline: with the clock at 100, an event due
// at 130 and a deadline of 200, it stops at 130 with that one event delivered, and the caller has
// to wait again for the rest. An overdue event is delivered without moving the clock.
void host_wait(uint64_t deadline_ms, bool for_input) {
  ++h.wait_count;
  if (for_input) note_call("idle");
  if (quit_signal_arrived()) {
    kit_host_quit();
    return;
  }
  if (!h.script.empty()) {
    const uint64_t due = head_due_ms();
    if (due <= deadline_ms) {
      advance_to(due);
      deliver_due();
      return;
    }
  } else if (for_input) {
    kit_host_quit();  // nobody is left to type: the script is done
    // There is no real moment to advance to here; going on would render audio all the way up to
    // host_wait_forever. With a finite deadline the quit is posted and the time still passes.
    if (deadline_ms == host_wait_forever) return;
  }
  advance_to(deadline_ms);
}

bool host_picture_shown() { return h.picture_shown; }

// The desired rate is only logged; the rate granted is the one set by headless_set_audio_rate. A
// refused open leaves the earlier audio state as it was. Kept samples are not cleared, so those of
// a second open follow the first's.
bool host_audio_open(int desired_rate_hz, AudioRender render, int* granted_rate_hz) {
  note_call("audio_open(" + std::to_string(desired_rate_hz) + ")");
  if (!h.audio_available || !render) return false;
  h.render = render;
  h.open_rate_hz = h.audio_rate_hz;
  h.audio_open_ms = h.clock_ms;
  h.audio_rendered = 0;
  if (granted_rate_hz) *granted_rate_hz = h.open_rate_hz;
  return true;
}

void host_audio_close() {
  note_call("audio_close");
  // The sample count stays, so a test can still read it after the close.
  h.render = nullptr;
}

// Rendered on demand as the virtual clock moves, so there is nothing to pause.
void host_audio_wake() {}
void host_audio_drained() {}

// The search runs once and its answer is kept. The pointer holds until the folder is set again or
// the host is reset.
const char* host_data_dir() {
  if (!h.data_dir_set) {
    h.data_dir = system_find_data_dir();
    h.data_dir_set = true;
  }
  return h.data_dir.c_str();
}

// The span looks into the stored bytes, so setting the same name again or resetting the host ends
// its use. An unknown name and an empty file both give an empty span.
std::span<const uint8_t> host_builtin_file(const char* name) {
  note_call(std::string("builtin_file(") + name + ")");
  const auto found = h.builtin_files.find(std::string_view(name));
  if (found == h.builtin_files.end()) return {};
  return found->second;
}

// --- the script --------------------------------------------------------------------------

void headless_reset() { h = Headless{}; }

void headless_log_calls() {
  h.calls.clear();
  h.logging_calls = true;
}

std::vector<std::string> headless_logged_calls() {
  h.logging_calls = false;
  return std::exchange(h.calls, {});
}

void headless_key(uint32_t after_ms, uint16_t bios_code, int shift_flags) {
  ScriptEvent& event = add(EventKind::key, after_ms);
  event.code = bios_code;
  event.a = static_cast<int16_t>(shift_flags);
}

void headless_shift(uint32_t after_ms, int shift_flags) {
  add(EventKind::shift, after_ms).a = static_cast<int16_t>(shift_flags);
}

// The seam's mouse is 16 bits wide, as the driver's; a test counts in int.
void headless_mouse_move(uint32_t after_ms, int x, int y) {
  ScriptEvent& event = add(EventKind::move, after_ms);
  event.a = static_cast<int16_t>(x);
  event.b = static_cast<int16_t>(y);
}

void headless_mouse_button(uint32_t after_ms, bool down) {
  add(EventKind::button, after_ms).down = down;
}

// Three events, of which only the move carries the caller's delay: with 100 on an empty script at
// clock 0, the move and the press are due at 100 and the release at 160, if each is delivered on
// time.
void headless_click(uint32_t after_ms, int x, int y) {
  headless_mouse_move(after_ms, x, y);
  headless_mouse_button(0, true);
  headless_mouse_button(headless_click_hold_ms, false);
}

void headless_call(uint32_t after_ms, std::function<void()> action) {
  add(EventKind::call, after_ms).action = std::move(action);
}

void headless_quit(uint32_t after_ms) { add(EventKind::quit, after_ms); }

int headless_script_left() { return static_cast<int>(h.script.size()); }

// Remembers the clock too, since the calendar runs on from here in whole seconds: set to 1000 at
// clock 1500, it reads 1001 at clock 3400.
void headless_set_calendar_seconds(int64_t seconds) {
  h.calendar_seconds = seconds;
  h.calendar_set_ms = h.clock_ms;
}

void headless_set_display_available(bool available) { h.display_available = available; }

void headless_set_audio_available(bool available) { h.audio_available = available; }

void headless_set_mouse_available(bool available) { h.mouse_available = available; }

void headless_set_picture_shown(bool shown) { h.picture_shown = shown; }

// Takes effect at the next host_audio_open; audio already open keeps its rate. Zero or less means
// 48000.
void headless_set_audio_rate(int rate_hz) { h.audio_rate_hz = rate_hz > 0 ? rate_hz : 48000; }

void headless_set_builtin_file(const char* name, std::vector<uint8_t> bytes) {
  h.builtin_files[name] = std::move(bytes);
}

// Null counts as the empty folder name, and either one stops host_data_dir from searching.
void headless_set_data_dir(const char* dir) {
  h.data_dir = dir ? dir : "";
  h.data_dir_set = true;
}

uint64_t headless_now_ms() { return h.clock_ms; }

const uint8_t* headless_frame() { return h.frame.data(); }

const uint8_t (*headless_palette())[3] { return h.palette; }

bool headless_save_png(const char* path) {
  return kit_png_write_indexed(path, screen_width, screen_height, h.frame.data(), h.palette, 16);
}

int headless_present_count() { return h.present_count; }

void headless_on_present(std::function<void()> watch) { h.on_present = std::move(watch); }

int headless_wait_count() { return h.wait_count; }

bool headless_pointer_visible() { return h.pointer_visible; }

// Turning it off drops what was kept; turning it on again while already on keeps the earlier
// samples and adds to them.
void headless_keep_audio(bool keep) {
  h.keep_audio = keep;
  if (!keep) h.kept_samples.clear();
}

const std::vector<int16_t>& headless_audio_samples() { return h.kept_samples; }

uint64_t headless_audio_rendered() { return h.audio_rendered; }
