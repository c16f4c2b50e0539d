// The Grindles' turn: capture, the ring sweep, crashes and scoring.
#pragma once
#include <cstdint>

int16_t advance_grindles();  // 1 when the level is over (caught or cleared)
void score_kills(int16_t k);
