// What an idle frame costs the desktop host before the picture leaves for the window: finding
// what changed when the drift changes the backdrop's colour, and scaling those areas into the
// window's pixels at 1x, 2x and 4x. The picture is the game's own first screen, on the
// headless host.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/main_loop.h"
#include "hosts/headless/host_headless.h"
#include "hosts/picture_scale.h"
#include "kit/gfx.h"

namespace {

constexpr int backdrop_colour = 9;  // the colour the drift steps
std::vector<uint8_t> picture;

void BM_ChangedAreasOfADriftStep(benchmark::State& state) {
  std::vector<PictureRect> areas;
  for (auto _ : state) {
    areas = changed_areas(picture.data(), picture.data(), 1u << backdrop_colour);
    benchmark::DoNotOptimize(areas.data());
  }
  long long pixels = 0;
  for (const PictureRect& area : areas) pixels += static_cast<long long>(area.width) * area.height;
  state.counters["areas"] = static_cast<double>(areas.size());
  state.counters["pixels"] = static_cast<double>(pixels);
}

void BM_ScaleADriftStep(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const int width = screen_width * scale, height = screen_height * scale;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  PictureScaler scaler;
  scaler.set_output_size(width, height);
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = 0x00102030u * static_cast<uint32_t>(i);
  const std::vector<PictureRect> areas =
      changed_areas(picture.data(), picture.data(), 1u << backdrop_colour);
  for (auto _ : state) {
    for (const PictureRect& area : areas)
      scaler.draw(picture.data(), colours, area, pixels.data(), width);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_ChangedAreasOfADriftStep);
BENCHMARK(BM_ScaleADriftStep)->Arg(1)->Arg(2)->Arg(4);

}  // namespace

int main(int argc, char** argv) {
  headless_reset();
  if (game_startup() != 0) return 1;
  picture.assign(headless_frame(), headless_frame() + screen_width * screen_height);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
