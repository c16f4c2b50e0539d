#pragma once
#include <cstdint>

extern const char* const tune_table[5];
void tune_cue(int16_t k);
