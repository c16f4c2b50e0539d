// The kit's twelve reveal effects, as a plan that kit_show_image_effect carries out.
#pragma once
#include <cstdint>
#include <vector>

#include "kit/gfx.h"

constexpr int effect_duration_ms = 1000;

// A picture of columns x rows blocks of 8 x 8 is revealed batch by batch, a delay of delay_ms
// after each batch. A block is numbered row * columns + column.
struct EffectPlan {
  std::vector<std::vector<int>> batches;
  int delay_ms = 0;
};
EffectPlan kit_effect_plan(Effect effect, int columns, int rows);
