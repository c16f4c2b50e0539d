// The kit's twelve reveal effects, as a plan that gfx_show_image_effect carries out.
#pragma once
#include <cstdint>
#include <vector>

constexpr int effect_count = 12;  // Blind, Crush, Diagonal, Drip, Explode, Random, Sand,
                                  // Slide, Spiral, Split, Weave, Wipe
constexpr int32_t effect_duration_ms = 1000;

// A picture of columns x rows blocks of 8 x 8 is revealed batch by batch, a delay of delay_ms
// after each batch. A block is numbered row * columns + column.
struct EffectPlan {
  std::vector<std::vector<int>> batches;
  int32_t delay_ms = 0;
};
EffectPlan effect_plan(int effect, int columns, int rows);
