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

Effect current_effect = Effect::blind;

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

std::vector<int> block_order(Effect effect, int columns, int rows) {
  const int count = columns * rows;
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  Shuffler random{0x9E3779B9u ^
                  static_cast<uint32_t>(static_cast<int>(effect) * 7919 + columns * 131 + rows)};
  auto column = [&](int block) { return block % columns; };
  auto row = [&](int block) { return block / columns; };
  // Sorts by a key; equal keys keep the order they had (raster order, or shuffled first).
  auto by = [&](auto key) {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
  };
  switch (effect) {
    case Effect::blind: {  // slats a few rows apart, filled together
      const int apart = rows >= 8 ? 4 : 2;
      by([&](int b) { return row(b) % apart; });
      break;
    }
    case Effect::crush:  // both sides close in on the middle
      by([&](int b) { return std::min(column(b), columns - 1 - column(b)); });
      break;
    case Effect::diagonal:  // from the top left corner to the bottom right
      by([&](int b) { return column(b) + row(b); });
      break;
    case Effect::drip: {  // every column runs down, each starting at its own moment
      std::vector<int> start(static_cast<size_t>(columns));
      for (int& s : start) s = static_cast<int>(random.below(static_cast<uint32_t>(rows + 1)));
      by([&](int b) { return row(b) + start[static_cast<size_t>(column(b))]; });
      break;
    }
    case Effect::explode:  // rings from the centre outwards
      random.shuffle(order);
      by([&](int b) {
        return std::max(std::abs(2 * column(b) - (columns - 1)), std::abs(2 * row(b) - (rows - 1)));
      });
      break;
    case Effect::random:
      random.shuffle(order);
      break;
    case Effect::sand:  // piles up from the bottom, grains landing anywhere along a row
      random.shuffle(order);
      by([&](int b) { return rows - 1 - row(b); });
      break;
    case Effect::slide:  // row after row from the top, like a blind let down
      break;
    case Effect::spiral:  // round the edge clockwise and inwards
      order = spiral_order(columns, rows);
      break;
    case Effect::split:  // opens from the middle row towards top and bottom
      by([&](int b) { return std::abs(2 * row(b) - (rows - 1)); });
      break;
    case Effect::weave:  // a chequerboard, then the squares between
      by([&](int b) { return (column(b) + row(b)) % 2; });
      break;
    case Effect::wipe:  // column after column from the left
      by([&](int b) { return column(b); });
      break;
  }
  return order;
}

}  // namespace

EffectPlan kit_effect_plan(Effect effect, int columns, int rows) {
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

void kit_set_effect(Effect effect) { current_effect = effect; }

bool kit_show_image_effect(const Image& image, int sx, int sy, int x1, int y1, int x2, int y2) {
  BlitArea area;
  if (!kit_clip_blit(image, sx, sy, x1, y1, x2, y2, &area)) return false;
  if (area.x2 < area.x1 || area.y2 < area.y1) return true;
  const int columns = (area.x2 - area.x1) / block_size + 1;
  const int rows = (area.y2 - area.y1) / block_size + 1;
  const EffectPlan plan = kit_effect_plan(current_effect, columns, rows);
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
      kit_copy_area(image, part);
    }
    // A quit request finishes the picture at once.
    if (!kit_quit_requested()) kit_delay(plan.delay_ms);
  }
  return true;
}
