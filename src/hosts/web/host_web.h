// What the SDL host does differently inside a web page (built with Emscripten only). The page
// scales the canvas, owns full screen and F11, the pointer and a text field, and keeps the
// hall of fame; the host sleeps until an event, takes the pointer and the typing from the
// page, reads Num Lock from the page and rests the audio while the speaker is silent.
#pragma once
#include "system/host.h"

// Once the video subsystem is up: SDL's hints for the page, the watch that ends a sleep, and
// the pointer that came before.
void web_host_setup();
// Before each pump: while a button is held the browser gets to run (and to show the last
// frame) so that the button read next is the button as it is; what the page's text field
// gave is handed on as keys.
void web_before_pump();
// The program reads a line of text: the page opens its text field (and a phone its keyboard).
void web_text_entry(bool open);
// A card's words for the page to lay out (null: the card closed).
void web_card_text(const char* text);
// The window's title: the page's own, and the line a playback shows beside the picture.
void web_title(const char* title);
// Sleeps until any SDL event arrives or timeout_ms pass. With ASYNCIFY the game's nested
// waits stay as they are: the browser runs while the program sleeps here.
void web_sleep_until_event(int timeout_ms);
// Puts the pixels that changed since the last frame straight on the page's canvas: a palette
// step costs only the pixels of the colours that moved.
void web_present(const uint8_t* indices, const uint8_t (*palette)[3]);
// The last frame whole again, on a canvas that was cleared.
void web_present_again();
// Until the browser has painted what the canvas was given (or a hidden tab had its time).
void web_wait_for_paint();
// SDL's browser backend never reports Num Lock; the page keeps what the last key said.
bool web_num_lock();

// The audio device runs only after the player's first key or click, and rests (suspended)
// while the speaker has nothing to play. Meanwhile the host advances the speaker by its clock,
// so a tune never holds the game.
void web_audio_opened(AudioRender speaker_render, int rate_hz);
void web_audio_closed();
void web_audio_advance();  // from the host's pump and wait, while the output is not resting
void web_audio_rest();
void web_audio_wake();
