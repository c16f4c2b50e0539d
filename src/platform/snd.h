// The PC speaker: a music-macro (BASIC PLAY) player rendered as a square wave.
#pragma once
#include <cstdint>

int16_t snd_open(int16_t device);      // negative only when the player cannot be set up
int16_t snd_close(int16_t device);     // stops any tune
int16_t snd_stop(int16_t voice);       // silences at once and empties the queue
int16_t snd_remaining(int16_t voice);  // notes still to play, negative when none
int16_t snd_play_music(const char* music, int16_t times);
