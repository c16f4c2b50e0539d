// Script and inspection for the headless host (tests and the bot only).
#pragma once
#include <cstdint>
#include <functional>

// Clears the script, the clock (0 ms), the captured frame and the availability switches.
void headless_reset();
// Events run in order; each is due after_ms of virtual time past the moment the previous one
// was delivered (the first: past the clock's start), and is delivered by the first host_pump
// or host_wait that reaches it. Shift flags are those the key is typed with.
void headless_key(uint32_t after_ms, uint16_t bios_code, int16_t shift_flags = 0);
void headless_shift(uint32_t after_ms, int16_t shift_flags);
void headless_mouse_move(uint32_t after_ms, int16_t x, int16_t y);
void headless_mouse_button(uint32_t after_ms, bool down);
void headless_click(uint32_t after_ms, int16_t x, int16_t y);  // move, press, release
// Runs a function of the test at that point of the script (inspect or arrange the game).
void headless_call(uint32_t after_ms, std::function<void()> action);
void headless_quit(uint32_t after_ms);  // as a window close
int headless_script_left();

void headless_set_calendar_seconds(int64_t seconds);
void headless_set_display_available(bool available);
void headless_set_audio_available(bool available);
uint64_t headless_now_ms();

// The last presented frame (colour indices) and palette; PNG of it.
const uint8_t* headless_frame();
const uint8_t (*headless_palette())[3];
bool headless_save_png(const char* path);
int headless_present_count();
