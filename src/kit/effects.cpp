#include "kit/effects.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "kit/gfx.h"
#include "kit/poll.h"
#include "kit/private/gfx_internal.h"

namespace {

constexpr int block_size = 8;
constexpr int max_batches = 30;

int current_effect = 0;

// The effects' own generator, so a reveal never disturbs the game's random numbers, and the
// same picture is always revealed the same way.
struct Shuffler {
  uint32_t state;
  uint32_t below(uint32_t limit) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state % limit;
  }
  void shuffle(std::vector<int>& items) {
    for (size_t i = items.size(); i > 1; --i) {
      std::swap(items[i - 1], items[below(static_cast<uint32_t>(i))]);
    }
  }
};

std::vector<int> spiral_order(int columns, int rows) {
  std::vector<int> order;
  int left = 0, top = 0, right = columns - 1, bottom = rows - 1;
  while (left <= right && top <= bottom) {
    for (int c = left; c <= right; ++c) order.push_back(top * columns + c);
    for (int r = top + 1; r <= bottom; ++r) order.push_back(r * columns + right);
    if (top < bottom) {
      for (int c = right - 1; c >= left; --c) order.push_back(bottom * columns + c);
    }
    if (left < right) {
      for (int r = bottom - 1; r > top; --r) order.push_back(r * columns + left);
    }
    ++left, ++top, --right, --bottom;
  }
  return order;
}

std::vector<int> block_order(int effect, int columns, int rows) {
  const int count = columns * rows;
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  Shuffler random{0x9E3779B9u ^ static_cast<uint32_t>(effect * 7919 + columns * 131 + rows)};
  auto column = [&](int block) { return block % columns; };
  auto row = [&](int block) { return block / columns; };
  // Sorts by a key; equal keys keep the order they had (raster order, or shuffled first).
  auto by = [&](auto key) {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
  };
  switch (effect) {
    case 0: {  // Blind: slats a few rows apart, filled together
      const int apart = rows >= 8 ? 4 : 2;
      by([&](int b) { return row(b) % apart; });
      break;
    }
    case 1:  // Crush: both sides close in on the middle
      by([&](int b) { return std::min(column(b), columns - 1 - column(b)); });
      break;
    case 2:  // Diagonal: from the top left corner to the bottom right
      by([&](int b) { return column(b) + row(b); });
      break;
    case 3: {  // Drip: every column runs down, each starting at its own moment
      std::vector<int> start(static_cast<size_t>(columns));
      for (int& s : start) s = static_cast<int>(random.below(static_cast<uint32_t>(rows + 1)));
      by([&](int b) { return row(b) + start[static_cast<size_t>(column(b))]; });
      break;
    }
    case 4:  // Explode: rings from the centre outwards
      random.shuffle(order);
      by([&](int b) {
        return std::max(std::abs(2 * column(b) - (columns - 1)), std::abs(2 * row(b) - (rows - 1)));
      });
      break;
    case 5:  // Random
      random.shuffle(order);
      break;
    case 6:  // Sand: piles up from the bottom, grains landing anywhere along a row
      random.shuffle(order);
      by([&](int b) { return rows - 1 - row(b); });
      break;
    case 7:  // Slide: row after row from the top, like a blind let down
      break;
    case 8:  // Spiral: round the edge clockwise and inwards
      order = spiral_order(columns, rows);
      break;
    case 9:  // Split: opens from the middle row towards top and bottom
      by([&](int b) { return std::abs(2 * row(b) - (rows - 1)); });
      break;
    case 10:  // Weave: a chequerboard, then the squares between
      by([&](int b) { return (column(b) + row(b)) % 2; });
      break;
    default:  // Wipe: column after column from the left
      by([&](int b) { return column(b); });
      break;
  }
  return order;
}

}  // namespace

EffectPlan effect_plan(int effect, int columns, int rows) {
  EffectPlan plan;
  if (columns <= 0 || rows <= 0) return plan;
  const std::vector<int> order = block_order(effect, columns, rows);
  const int count = static_cast<int>(order.size());
  const int batches = std::min(count, max_batches);
  for (int i = 0; i < batches; ++i) {
    // Batch i takes the blocks from count * i / batches up to the next batch's first.
    plan.batches.emplace_back(order.begin() + count * i / batches,
                              order.begin() + count * (i + 1) / batches);
  }
  plan.delay_ms = (effect_duration_ms + batches / 2) / batches;
  return plan;
}

int16_t gfx_set_effect(int16_t effect) {
  if (effect < 0 || effect >= effect_count) return -1;
  current_effect = effect;
  return 0;
}

int16_t gfx_show_image_effect(const Image* image, int16_t sx, int16_t sy, int16_t x1, int16_t y1,
                              int16_t x2, int16_t y2, int16_t mode) {
  BlitArea area;
  if (mode != 0 || !gfx_clip_blit(image, sx, sy, x1, y1, x2, y2, &area)) return -1;
  if (area.x2 < area.x1 || area.y2 < area.y1) return 0;
  const int columns = (area.x2 - area.x1) / block_size + 1;
  const int rows = (area.y2 - area.y1) / block_size + 1;
  const EffectPlan plan = effect_plan(current_effect, columns, rows);
  for (const std::vector<int>& batch : plan.batches) {
    for (int block : batch) {
      const int left = area.x1 + (block % columns) * block_size;
      const int top = area.y1 + (block / columns) * block_size;
      const BlitArea part = {area.sx + left - area.x1,
                             area.sy + top - area.y1,
                             left,
                             top,
                             std::min(left + block_size - 1, area.x2),
                             std::min(top + block_size - 1, area.y2)};
      gfx_copy_area(*image, part);
    }
    // A quit request finishes the picture at once.
    if (!kit_quit_requested()) gfx_delay(plan.delay_ms);
  }
  return 0;
}
