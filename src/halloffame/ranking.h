#pragma once
#include <cstdint>

int16_t hof_insert(int16_t level, int32_t score);  // place 1..10, or 0
double hof_average_high_score();
