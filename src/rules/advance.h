// The Grindles' turn: capture, the ring sweep, crashes and scoring.
#pragma once

bool advance_grindles();  // true when the level is over (caught or cleared)
void advance_score_kills(int kills);
