// A game left unfinished, offered at the start: continued where it was, or counted as given up.
#pragma once

// Offers the newest game left unfinished in the replays folder, when there is one that no other
// copy plays. True when a game is set up to go on (continued, or given up and ready to end);
// the game loop then goes on with game_play_continued().
bool continuing_left_game();
