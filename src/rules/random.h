// The game's one random sequence: the rules' draws and the draws for show.
#pragma once
#include <cstdint>

// 0 .. n - 1 from the game's one sequence: the rules' own draws.
int random_below(int n);

// A draw for something only shown: the backdrop's drift, a start-up pattern, a fame tune.
// It comes from the game's sequence too, so a recording counts these draws to play the game
// back; a game kept apart from them (a chosen seed, a playback) gives them a sequence of
// their own.
int random_below_for_show(int n);
struct ShowDraws {
  uint64_t from_game = 0;  // draws taken from the game's sequence, ever
  bool apart = false;
  uint32_t own_seed = 1;  // their sequence while apart
};
extern ShowDraws show_draws;

// The generator's register after that many more draws, at once (a recording may skip millions).
uint32_t random_sequence_after(uint32_t seed, uint64_t draws);

// The rules are about to draw for a new board or a Teleport's landing. A recording notes the
// draws for show since the last time; a playback moves the sequence on by as many.
using DrawWatch = void (*)();
void random_set_draw_watch(DrawWatch watch);
DrawWatch random_draw_watch();
void random_draws_begin();
// Draws column then row until the square is Empty; stores every candidate in x, y.
void random_empty_square(int& x, int& y);
