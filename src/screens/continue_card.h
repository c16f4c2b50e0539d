// The card that offers, at the start, to continue a game left unfinished.
#pragma once

enum class LeftGameAnswer { Continue, GiveUp, Undecided };

struct LeftGame {
  int level = 0;
  int score = 0;
  int turns = 0;
};

// Y continues the game, N counts it as given up; a quit request leaves it undecided. The board
// is left empty behind the card.
LeftGameAnswer screen_ask_about_left_game(const LeftGame& left);
