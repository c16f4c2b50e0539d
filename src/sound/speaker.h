// The PC speaker: a music-macro (BASIC PLAY) player rendered as a square wave.
#pragma once

enum class SoundResult {
  played,
  not_open,
  bad_argument,  // no text, or fewer than one time
  bad_music,     // the text breaks the grammar; what came before its first fault is queued
};

// Without an audio output the tunes keep their timing in silence, so opening cannot fail.
void sound_open();
void sound_close();  // stops any tune
void sound_stop();   // silences at once and empties the queue
int sound_notes_left();
// Settings carry from one string to the next, as in PLAY; this puts them back to the language's
// start settings (O4 L4 T120 MN MF) for the next string.
void sound_reset_settings();
// Plays the text times times over; in the foreground (MF) it returns when the tune has ended.
SoundResult sound_play(const char* music, int times);
