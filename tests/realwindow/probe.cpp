// A real window that reports what reaches the game: every key code read (with the Shift flags
// at that moment) and every left click, one line each, to the file named on the command line.
// It draws a filled rectangle of colour 5 (shown as 255, 130, 0) at (100, 100)-(199, 149), and
// ends on Esc or a quit request. It also opens the audio output and reports the rate granted
// and, at the end, whether the output asked for samples. After the report file, "full" and
// "scale=N" give the window options as the command line would.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "kit/vga.h"
#include "system/host.h"

namespace {

std::FILE* out = nullptr;
std::atomic<long> audio_samples{0};

void render_silence(int16_t* samples, int count, int) {
  for (int i = 0; i < count; ++i) samples[i] = 0;
  audio_samples += count;
}

void report(const char* format, int a = 0, int b = 0) {
  std::fprintf(out, format, a, b);
  std::fputc('\n', out);
  std::fflush(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s report-file [full] [scale=N]\n", argv[0]);
    return 2;
  }
  HostWindowOptions options;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "full") == 0) options.full_screen = true;
    if (std::strncmp(argv[i], "scale=", 6) == 0) options.scale = std::atoi(argv[i] + 6);
  }
  host_set_window_options(options);
  out = std::fopen(argv[1], "w");
  if (!out) return 2;
  if (!kit_open_display()) {
    report("no display");
    return 1;
  }
  kit_set_mode(DisplayMode::graphics);
  kit_identity_attributes();
  kit_set_palette_entry(5, 63, 32, 0);
  kit_set_fill(solid_fill, 5, Backing::opaque);
  kit_rect(100, 100, 199, 149, RectStyle::filled);
  if (mouse_reset()) {
    mouse_set_x_range(0, 639);
    mouse_set_y_range(0, 479);
    mouse_show();
  }
  int rate_hz = 0;
  if (host_audio_open(48000, render_silence, &rate_hz)) report("audio %d", rate_hz);
  kit_poll(false);
  report("ready");
  for (;;) {
    if (kbd_key_waiting()) {
      const int shift = kbd_shift_state();
      int code = kbd_read_key();
      if (code == 0) code = kbd_read_key() * 256;
      report("key %d %d", code, shift);
      if (code == 27) break;
    }
    if (mouse_press_count(0) > 0) {
      mouse_state();
      report("click %d %d", mouse_x, mouse_y);
    }
    if (kit_quit_requested()) {
      report("quit");
      break;
    }
  }
  host_audio_close();
  if (audio_samples > 0) report("audio ran");
  kit_set_mode(DisplayMode::text);
  report("end");
  return 0;
}
