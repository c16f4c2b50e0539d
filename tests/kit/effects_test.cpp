// The twelve reveal effects: the plan of each, and what the screen shows while it runs.
#include "kit/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

#include "hosts/headless/host_headless.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "kit_test_util.h"

namespace {

// Joins the batches into one reveal order; where one batch ends and the next begins is lost.
std::vector<int> flatten(const EffectPlan& plan) {
  std::vector<int> order;
  for (const auto& batch : plan.batches) order.insert(order.end(), batch.begin(), batch.end());
  return order;
}

TEST(KitEffects, EveryPlanRevealsEachBlockOnceInAboutASecond) {
  // The shapes include a single block, a single row, a single column and 80 x 60, which is the
  // whole 640 x 480 screen in blocks of 8 pixels.
  const std::pair<int, int> grids[] = {{15, 15}, {1, 1}, {3, 1}, {1, 4}, {9, 5}, {2, 2}, {80, 60}};
  for (int effect = 0; effect < effect_count; ++effect) {
    for (auto [columns, rows] : grids) {
      const EffectPlan plan = kit_effect_plan(static_cast<Effect>(effect), columns, rows);
      SCOPED_TRACE(::testing::Message()
                   << "effect " << effect << " grid " << columns << "x" << rows);
      std::vector<int> order = flatten(plan);
      // Once sorted, a correct plan is exactly 0, 1, 2 and so on, so a missing, repeated or out of
      // range block shows up as a difference.
      std::sort(order.begin(), order.end());
      std::vector<int> every(static_cast<size_t>(columns * rows));
      std::iota(every.begin(), every.end(), 0);
      EXPECT_EQ(order, every);
      for (const auto& batch : plan.batches) EXPECT_FALSE(batch.empty());
      // The delay is a whole number of milliseconds for each batch, so the rounding error grows
      // with the number of batches and must stay within 50 ms. The 1 x 1 grid has one batch, which
      // then has to take about a second alone.
      const int total_ms = plan.delay_ms * static_cast<int>(plan.batches.size());
      EXPECT_GE(total_ms, 950);
      EXPECT_LE(total_ms, 1050);
    }
  }
}

TEST(KitEffects, TwelveDifferentOrders) {
  for (auto [columns, rows] : {std::pair{15, 15}, {9, 5}, {4, 3}}) {
    std::set<std::vector<int>> orders;
    for (int effect = 0; effect < effect_count; ++effect) {
      orders.insert(flatten(kit_effect_plan(static_cast<Effect>(effect), columns, rows)));
    }
    // The set drops equal orders, so the full count is reached only if no two effects agree, even
    // on 12 blocks. Effects that differ only in their batching would count as the same.
    EXPECT_EQ(orders.size(), static_cast<size_t>(effect_count)) << columns << "x" << rows;
  }
}

TEST(KitEffects, EachOrderStartsWhereItsNameSays) {
  constexpr int columns = 15, rows = 15;
  // Blocks are numbered along the rows: block 112 is 7 * 15 + 7, so column 7 of row 7.
  auto column = [](int block) { return block % columns; };
  auto row = [](int block) { return block / columns; };
  struct Start {
    Effect effect;
    bool (*fits)(int column, int row);
  };
  // Only the first batch is judged, and each block in it has to fit. Drip is checked by its
  // columns further down.
  const Start starts[] = {
      {Effect::blind, [](int, int r) { return r % 4 == 0; }},                  // the first slats
      {Effect::crush, [](int c, int) { return c == 0 || c == columns - 1; }},  // both sides
      {Effect::diagonal, [](int c, int r) { return c + r <= 3; }},             // top left
      {Effect::explode, [](int c, int r) { return std::abs(c - 7) <= 1 && std::abs(r - 7) <= 1; }},
      {Effect::sand, [](int, int r) { return r == rows - 1; }},        // the bottom
      {Effect::slide, [](int, int r) { return r == 0; }},              // the top row
      {Effect::spiral, [](int, int r) { return r == 0; }},             // along the top
      {Effect::split, [](int, int r) { return r == 7; }},              // the middle row
      {Effect::weave, [](int c, int r) { return (c + r) % 2 == 0; }},  // one colour
      {Effect::wipe, [](int c, int) { return c == 0; }},               // the left column
  };
  for (const Start& start : starts) {
    const EffectPlan plan = kit_effect_plan(start.effect, columns, rows);
    for (int block : plan.batches.front()) {
      EXPECT_TRUE(start.fits(column(block), row(block)))
          << "effect " << static_cast<int>(start.effect) << " block " << column(block) << ","
          << row(block);
    }
  }
  // Spiral: the last block is the centre; Diagonal: the bottom right corner.
  EXPECT_EQ(flatten(kit_effect_plan(Effect::spiral, columns, rows)).back(), 7 * columns + 7);
  EXPECT_EQ(flatten(kit_effect_plan(Effect::diagonal, columns, rows)).back(), columns * rows - 1);
  // Drip: every column runs downwards.
  const std::vector<int> drip = flatten(kit_effect_plan(Effect::drip, columns, rows));
  // The columns may be mixed with each other, but within one the rows must come as 0, 1, 2 with no
  // gap; starting from -1 makes row 0 the first one accepted.
  for (int c = 0; c < columns; ++c) {
    int last_row = -1;
    for (int block : drip) {
      if (column(block) != c) continue;
      EXPECT_EQ(row(block), last_row + 1);
      last_row = row(block);
    }
  }
}

// A picture whose every pixel differs from the black screen and from its neighbours.
Image test_image(int width, int height) {
  Image image;
  // The corners are inclusive, so a width of 120 ends at 119.
  image.x2 = width - 1;
  image.y2 = height - 1;
  // The values run from 1 to 15 and so are never the black 0. A step right adds 1 and a step down
  // adds 3, modulo 15: (0, 0) is 1, (1, 0) is 2 and (0, 1) is 4.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.pixels.push_back(static_cast<uint8_t>(1 + (x + 3 * y) % 15));
  }
  return image;
}

// Compares the screen with the picture block by block each time look is called, and notes which
// blocks have become complete since the last look. The picture must have no pixel equal to the
// background, or an undrawn block would seem half drawn.
struct Watch {
  int left, top, columns, rows, width, height;
  const Image* image;
  std::vector<int> shown;            // per block: 0 not yet, 1 shown
  std::vector<std::set<int>> steps;  // blocks that appeared between two looks
  int torn = 0;                      // looks that found a block half drawn or undone

  void look() {
    std::set<int> appeared;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        int right = 0, total = 0;
        // The last row and column of blocks may be cut short, so total is counted and not taken to
        // be 64.
        for (int y = r * 8; y < std::min(height, r * 8 + 8); ++y) {
          for (int x = c * 8; x < std::min(width, c * 8 + 8); ++x) {
            ++total;
            right += px(left + x, top + y) ==
                     image->pixels[static_cast<size_t>(y * (image->x2 + 1) + x)];
          }
        }
        const size_t block = static_cast<size_t>(r * columns + c);
        // A block must go from no matching pixel to all of them between two looks, and must not go
        // back.
        if (right != 0 && right != total) ++torn;
        if (right == total && !shown[block]) appeared.insert(static_cast<int>(block));
        if (right == 0 && shown[block]) ++torn;
        if (right == total) shown[block] = 1;
      }
    }
    // A look that finds nothing new adds no step, so the steps can be paired one to one with the
    // plan's batches.
    if (!appeared.empty()) steps.push_back(appeared);
  }
};

TEST(KitEffects, ScreenFollowsThePlanAndEndsWithThePicture) {
  const Image image = test_image(120, 120);
  for (int effect = 0; effect < effect_count; ++effect) {
    // Looks queued beyond the end of an effect refer to that turn's watch, so the script has to be
    // emptied before the next turn.
    headless_reset();
    kit_set_fill(solid_fill, 0, Backing::opaque);
    kit_rect(0, 0, 639, 479, RectStyle::filled);
    // 120 pixels make 15 blocks of 8 each way, 225 in all, and 506 to 625 is 120 pixels inclusive.
    Watch watch{506, 347, 15, 15, 120, 120, &image, std::vector<int>(225, 0), {}, 0};
    // The delays add up, so there is one look each millisecond up to 1200, which is longer than
    // the 1050 an effect may take.
    for (int ms = 0; ms < 1200; ++ms) headless_call(1, [&] { watch.look(); });
    kit_set_effect(static_cast<Effect>(effect));
    const uint64_t start_ms = kit_now_ms();
    ASSERT_TRUE(kit_show_image_effect(image, 0, 0, 506, 347, 625, 466));
    const uint64_t elapsed_ms = kit_now_ms() - start_ms;
    SCOPED_TRACE(::testing::Message() << "effect " << effect);
    EXPECT_GE(elapsed_ms, 950u);
    EXPECT_LE(elapsed_ms, 1050u);

    const EffectPlan plan = kit_effect_plan(static_cast<Effect>(effect), 15, 15);
    // Must hold before the loop, which uses the plan's index on the steps.
    ASSERT_EQ(watch.steps.size(), plan.batches.size());
    for (size_t i = 0; i < plan.batches.size(); ++i) {
      EXPECT_EQ(watch.steps[i], std::set<int>(plan.batches[i].begin(), plan.batches[i].end()))
          << "step " << i;
    }
    EXPECT_EQ(watch.torn, 0);
    // The picture and nothing else; the last frame was presented.
    for (int y = 0; y < screen_height; ++y) {
      for (int x = 0; x < screen_width; ++x) {
        const bool inside = x >= 506 && x <= 625 && y >= 347 && y <= 466;
        const int wanted =
            inside ? image.pixels[static_cast<size_t>((y - 347) * 120 + x - 506)] : 0;
        // Checks the drawn screen and then the presented frame; a last batch drawn but not
        // presented passes the first and fails the second.
        ASSERT_EQ(px(x, y), wanted) << x << "," << y;
        ASSERT_EQ(headless_frame()[y * screen_width + x], wanted) << x << "," << y;
      }
    }
  }
}

TEST(KitEffects, PartBlocksAtClippedEdges) {
  const Image image = test_image(37, 21);
  // The 10 x 19 pixels that remain need 2 x 3 blocks, with only 2 columns in the last across and 3
  // rows in the last down.
  kit_set_effect(Effect::spiral);
  // From (3, 2) of the picture, cut by the right edge of the screen: 34 x 19 -> 10 x 19 shown.
  ASSERT_TRUE(kit_show_image_effect(image, 3, 2, 630, 100, 680, 130));
  for (int y = 90; y < 140; ++y) {
    for (int x = 600; x < screen_width; ++x) {
      const bool inside = x >= 630 && y >= 100 && y <= 118;
      // Adds the picture's starting offset: the pixel at (630, 100) comes from 2 * 37 + 3 = 77.
      const int wanted =
          inside ? image.pixels[static_cast<size_t>((y - 100 + 2) * 37 + x - 630 + 3)] : 0;
      ASSERT_EQ(px(x, y), wanted) << x << "," << y;
    }
  }
  // An image with no pixels is refused.
  Image empty;
  EXPECT_FALSE(kit_show_image_effect(empty, 0, 0, 0, 0, 10, 10));
}

TEST(KitEffects, QuitFinishesThePictureAtOnce) {
  const Image image = test_image(120, 120);
  headless_call(200, [] { kit_request_quit(); });
  kit_set_effect(Effect::random);
  const uint64_t start_ms = kit_now_ms();
  ASSERT_TRUE(kit_show_image_effect(image, 0, 0, 0, 0, 119, 119));
  // The request comes at 200 ms, so no more than 40 ms may follow it, yet the picture must still
  // be complete.
  EXPECT_LE(kit_now_ms() - start_ms, 240u);
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 120; ++x)
      ASSERT_EQ(px(x, y), image.pixels[static_cast<size_t>(y * 120 + x)]);
  }
}

TEST(KitDelay, WaitsOnTheHostClock) {
  const uint64_t start_ms = kit_now_ms();
  kit_delay(250);
  EXPECT_EQ(kit_now_ms() - start_ms, 250u);
  kit_delay(0);
  // Zero and negative delays return without moving the clock.
  kit_delay(-5);
  EXPECT_EQ(kit_now_ms() - start_ms, 250u);
}

TEST(KitDisplay, SelectAndModes) {
  headless_set_display_available(false);
  EXPECT_FALSE(kit_open_display());
  headless_set_display_available(true);
  EXPECT_TRUE(kit_open_display());

  // These calls change the colour, palette, font, alignment, position and screen, so that the mode
  // change has something to undo in each.
  kit_set_colour(3);
  kit_set_palette_entry(0, 10, 10, 10);
  kit_select_font(TextFont::rom_8x14, Backing::opaque);
  kit_set_text_align(Align::past_end, Align::past_end);
  kit_move_to(50, 50);
  kit_line(0, 0, 9, 9);
  kit_set_mode(DisplayMode::graphics);  // a fresh screen and drawing state
  EXPECT_EQ(count_color(0), screen_width * screen_height);
  EXPECT_EQ(kit_colour(), 15);
  EXPECT_EQ(kit_palette()[0][0], 0);
  EXPECT_EQ(kit_current_x(), 0);
  kit_out_text("A");  // 8x16 transparent at the top left
  EXPECT_EQ(drawn_box(), (Box{0, 2, 6, 11}));
  kit_set_mode(DisplayMode::text);
}

}  // namespace
