// The PC speaker: a music-macro (BASIC PLAY) player rendered as a square wave.
#pragma once
#include <cstdint>

int16_t snd_open(int16_t device);      // negative only when the player cannot be set up
int16_t snd_close(int16_t device);     // stops any tune
int16_t snd_stop(int16_t voice);       // silences at once and empties the queue
int16_t snd_remaining(int16_t voice);  // notes still to play, negative when none
// Settings carry from one string to the next, as in PLAY; this puts them back to the language's
// start settings (O4 L4 T120 MN MF) for the next string.
void snd_reset_settings();
int16_t snd_play_music(const char* music, int16_t times);
