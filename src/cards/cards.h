// The information cards over the board: About, Best, Card.
#pragma once
#include <cstdint>

#include "ui/widgets.h"

extern const char* const card_titles[3];

void open_card(int16_t card, int16_t place);
void draw_card(int16_t card, int16_t place);
void draw_about_card();
void draw_freeware_card();
void draw_postcard(const Rect& p);
void draw_stamp_picture(int16_t x, int16_t y);
