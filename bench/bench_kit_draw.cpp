// What the kit's area drawing costs: the backdrop's whole-screen patterned fill (every pixel
// changes each time, the colours swapping), a solid panel, the pad's picture blitted, a line of
// text, and a picture of the pad's size decoded from its file's bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "kit/gfx.h"
#include "kit/pcx.h"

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

void BM_TextLine(benchmark::State& state) {
  kit_select_font(TextFont::rom_8x16, Backing::opaque);
  int turn = 0;
  for (auto _ : state) {
    kit_set_colour(14 + turn);
    kit_out_text_at(12, 200, "The quick brown fox jumps over the dog.");
    turn ^= 1;
    benchmark::DoNotOptimize(kit_framebuffer());
  }
}
BENCHMARK(BM_TextLine);

// A four-plane file, every byte stored as it is or as a run of one.
std::vector<uint8_t> four_plane_file(int width, int height) {
  const int bytes_per_line = (width + 15) / 16 * 2;
  std::vector<uint8_t> file(128);
  file[0] = 0x0A;
  file[2] = 1;
  file[3] = 1;
  file[8] = static_cast<uint8_t>(width - 1);
  file[9] = static_cast<uint8_t>((width - 1) >> 8);
  file[10] = static_cast<uint8_t>(height - 1);
  file[11] = static_cast<uint8_t>((height - 1) >> 8);
  file[65] = 4;
  file[66] = static_cast<uint8_t>(bytes_per_line);
  for (int i = 0; i < height * 4 * bytes_per_line; ++i) {
    const auto value = static_cast<uint8_t>(i * 97 + i / 7);
    if (value >= 0xC0) file.push_back(0xC1);
    file.push_back(value);
  }
  return file;
}

void BM_DecodePicture(benchmark::State& state) {
  const std::vector<uint8_t> file = four_plane_file(120, 120);
  Image picture;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kit_load_pcx_bytes(file.data(), file.size(), picture));
    benchmark::DoNotOptimize(picture.pixels.data());
  }
}
BENCHMARK(BM_DecodePicture);

}  // namespace

BENCHMARK_MAIN();
