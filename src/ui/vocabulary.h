// The program's colours.
#pragma once

// Indices into the program's palette, named by what the game paints with them.
namespace colour {
constexpr int black = 0;
constexpr int blue = 1;  // blinks while a name is typed
constexpr int green = 2;
constexpr int board = 3;  // the board's field and the cards' background
constexpr int red = 4;
constexpr int pressed = 5;  // the face of a button held down
constexpr int brown = 6;
constexpr int panel = 7;  // the grey of the panels and the buttons
constexpr int shadow = 8;
constexpr int backdrop = 9;  // drifts behind the pattern of the background
constexpr int light_red = 12;
constexpr int yellow = 14;
constexpr int white = 15;
}  // namespace colour
