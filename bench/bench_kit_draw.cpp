// What the kit's area drawing costs: the backdrop's whole-screen patterned fill (every pixel
// changes each time, the colours swapping), a solid panel, and the pad's picture blitted.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "kit/gfx.h"

namespace {

constexpr int hatch_slot = 2;

void BM_PatternedScreenFill(benchmark::State& state) {
  const Backing backing = state.range(0) ? Backing::see_through : Backing::opaque;
  int turn = 0;
  for (auto _ : state) {
    kit_set_back_colour(turn);
    kit_set_fill(hatch_slot, 15 - turn, backing);
    kit_rect(0, 0, screen_width - 1, screen_height - 1, RectStyle::filled);
    turn ^= 1;
    benchmark::DoNotOptimize(kit_framebuffer());
  }
  state.SetItemsProcessed(state.iterations() * screen_width * screen_height);
}
BENCHMARK(BM_PatternedScreenFill)->Arg(0)->Arg(1);

void BM_SolidPanel(benchmark::State& state) {
  int turn = 0;
  for (auto _ : state) {
    kit_set_fill(solid_fill, 7 + turn, Backing::opaque);
    kit_rect(13, 37, 498, 440, RectStyle::filled);
    turn ^= 1;
    benchmark::DoNotOptimize(kit_framebuffer());
  }
}
BENCHMARK(BM_SolidPanel);

void BM_BlitPicture(benchmark::State& state) {
  Image picture;
  picture.x2 = 119;
  picture.y2 = 119;
  for (int i = 0; i < 120 * 120; ++i) picture.pixels.push_back(static_cast<uint8_t>(i % 13));
  int turn = 0;
  for (auto _ : state) {
    kit_blit_image(picture, 0, 0, 506 + turn, 347, 625 + turn, 466);
    turn ^= 1;
    benchmark::DoNotOptimize(kit_framebuffer());
  }
}
BENCHMARK(BM_BlitPicture);

}  // namespace

BENCHMARK_MAIN();
