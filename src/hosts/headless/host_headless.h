// Script and inspection for the headless host (tests and the bot only).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Clears the script, the clock (0 ms), the captured frame and the availability switches.
void headless_reset();
// Events run in order; each is due after_ms of virtual time past the moment the previous one
// was delivered (the first: past the clock's start; one added to an empty script: past the
// clock's time then), and is delivered by the first host_pump or host_wait that reaches it,
// one event per call, so the program sees each before the next. Shift flags are those the
// key is typed with (set before the code arrives, left standing after).
void headless_key(uint32_t after_ms, uint16_t bios_code, int shift_flags = 0);
void headless_shift(uint32_t after_ms, int shift_flags);
void headless_mouse_move(uint32_t after_ms, int x, int y);
void headless_mouse_button(uint32_t after_ms, bool down);
// Move, press, and the release headless_click_hold_ms later (so a loop sees the button down).
void headless_click(uint32_t after_ms, int x, int y);
constexpr uint32_t headless_click_hold_ms = 60;
// Runs a function of the test at that point of the script (inspect or arrange the game).
void headless_call(uint32_t after_ms, std::function<void()> action);
void headless_quit(uint32_t after_ms);  // as a window close
int headless_script_left();

void headless_set_calendar_seconds(int64_t seconds);
void headless_set_display_available(bool available);
void headless_set_audio_available(bool available);
void headless_set_mouse_available(bool available);  // what mouse_reset finds (default: yes)
// What host_picture_shown answers (default: shown); from a headless_call it ends the wait.
void headless_set_picture_shown(bool shown);
void headless_set_audio_rate(int rate_hz);  // what host_audio_open grants (48000)
// The folder host_data_dir names (default: found beside the executable, usually "").
void headless_set_data_dir(const char* dir);
// A file host_builtin_file then carries (default: none).
void headless_set_builtin_file(const char* name, std::vector<uint8_t> bytes);
uint64_t headless_now_ms();
// The words of the card shown now, as handed to the host; empty when none is.
const std::string& headless_card_text();
bool headless_card_shown();
const char* headless_title();  // what host_set_title last set

// The last presented frame (colour indices) and palette; PNG of it.
const uint8_t* headless_frame();
const uint8_t (*headless_palette())[3];
bool headless_save_png(const char* path);
int headless_present_count();
void headless_on_present(std::function<void()> watch);  // called after each present
int headless_wait_count();                              // host_wait calls: the wake-ups
bool headless_pointer_visible();                        // as the last present showed it

// While audio is open the speaker is rendered on the main thread as the virtual clock moves,
// at the granted rate. Kept, those samples stay for the test to read.
void headless_keep_audio(bool keep);
const std::vector<int16_t>& headless_audio_samples();
uint64_t headless_audio_rendered();  // samples rendered since host_audio_open

// The call log: the program's calls into the seam from now on, in their order, as
// "open_display", "audio_open(rate)", "calendar_seconds", "mouse_available", "present",
// "idle" (a wait for the player), "builtin_file(name)", "text_entry(open)", "audio_close",
// "close_display". A run of presents, or of idle waits, is one entry. Taking the log hands
// it over and stops it.
void headless_log_calls();
std::vector<std::string> headless_logged_calls();
