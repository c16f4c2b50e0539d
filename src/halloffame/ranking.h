// Where a finished game ranks, and the figures shown under the table.
#pragma once

int hof_insert(int level, int score);  // place 1..10, or 0
double hof_average_high_score();
