// Where a finished game ranks, and the figures shown under the table.
#pragma once
#include "halloffame/hof_file.h"

int hof_insert(int level, int score);  // place 1..10, or 0
// One game: the same score, level and name.
bool hof_same_entry(const HofEntry& a, const HofEntry& b);
// Where that entry stands now (a save merges other copies' games in above or below it), or 0
// when better games pushed it out of the ten.
int hof_place_of(const HofEntry& entry);
double hof_average_high_score();
