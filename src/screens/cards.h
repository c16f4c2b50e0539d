// The information cards over the board: About, Best, Card.
#pragma once

#include "ui/widgets.h"

// In the order of their titles; each opens from the command button twice its number.
enum class Card { About = 0, Best = 1, Freeware = 2 };
constexpr int card_count = 3;

extern const char* const card_titles[card_count];

// place 1 .. 10 is the Best card's new entry, whose name is then typed in; 0 for none.
void screen_open_card(Card card, int place);
void screen_draw_card(Card card, int place);
void screen_draw_about_card();
void screen_draw_freeware_card();
void screen_draw_postcard(const Rect& p);
void screen_draw_stamp_picture(int x, int y);
