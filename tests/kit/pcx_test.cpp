// PCX pictures: round trips through the writer, and damaged files answered with an error.
#include "kit/pcx.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/host_headless.h"
#include "kit/gfx.h"
#include "pcx_writer.h"
#include "system/executable_path.h"

namespace {

std::vector<uint8_t> test_picture(int width, int height, unsigned seed) {
  std::vector<uint8_t> indices(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < indices.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    // Stretches of one colour (long runs) mixed with noise (single bytes, some >= 0xC0).
    const bool noisy = (i / 37) % 3 == 0;
    indices[i] = static_cast<uint8_t>(noisy ? (seed >> 16) & 15 : (i / 97) % 16);
  }
  return indices;
}

TEST(KitPcx, RoundTripsBothLayoutsAndOddWidths) {
  const std::pair<int, int> sizes[] = {{1, 1},   {7, 3},     {9, 2},   {13, 5},    {17, 17},
                                       {68, 34}, {120, 120}, {639, 3}, {640, 480}, {3, 480}};
  for (auto [width, height] : sizes) {
    for (bool four_planes : {true, false}) {
      const auto indices = test_picture(width, height, static_cast<unsigned>(width * 31 + height));
      const auto bytes = pcx_encode(width, height, indices.data(), four_planes);
      ASSERT_FALSE(bytes.empty());
      Image image;
      ASSERT_EQ(kit_load_pcx_bytes(bytes.data(), bytes.size(), image), PcxResult::loaded)
          << width << "x" << height << " four_planes " << four_planes;
      EXPECT_EQ(image.x1, 0);
      EXPECT_EQ(image.y1, 0);
      EXPECT_EQ(image.x2, width - 1);
      EXPECT_EQ(image.y2, height - 1);
      EXPECT_EQ(image.pixels, indices) << width << "x" << height << " four_planes " << four_planes;
    }
  }
}

TEST(KitPcx, WriterHeaderAndRuns) {
  const std::vector<uint8_t> one_colour(100 * 2, 12);
  const auto planar = pcx_encode(100, 2, one_colour.data(), true);
  ASSERT_GE(planar.size(), 128u);
  EXPECT_EQ(planar[0], 0x0A);
  EXPECT_EQ(planar[2], 1);
  EXPECT_EQ(planar[3], 1);
  EXPECT_EQ(planar[65], 4);
  EXPECT_EQ(planar[66] | planar[67] << 8, 14);  // 13 bytes rounded up to even
  // Colour 12 = planes 2 and 3: per line 14 bytes of 0 twice, then twice 12 x FF, F0 (a byte
  // that looks like a count goes as a run of one) and the 0 of the padding.
  const std::vector<uint8_t> line = {0xCE, 0x00, 0xCE, 0x00, 0xCC, 0xFF, 0xC1,
                                     0xF0, 0x00, 0xCC, 0xFF, 0xC1, 0xF0, 0x00};
  std::vector<uint8_t> data(planar.begin() + 128, planar.end());
  // Two copies side by side (an insert of a vector into itself trips gcc 12 at -O3).
  std::vector<uint8_t> wanted(2 * line.size());
  std::copy(line.begin(), line.end(), wanted.begin());
  std::copy(line.begin(), line.end(), wanted.begin() + static_cast<long>(line.size()));
  EXPECT_EQ(data, wanted);

  const auto packed = pcx_encode(3, 1, one_colour.data(), false);
  EXPECT_EQ(packed[3], 4);
  EXPECT_EQ(packed[65], 1);
  EXPECT_EQ(packed[66] | packed[67] << 8, 2);
  EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 128, packed.end()),
            (std::vector<uint8_t>{0xC1, 0xCC, 0xC1, 0xC0}));

  const uint8_t bad[1] = {16};
  EXPECT_TRUE(pcx_encode(1, 1, bad, true).empty());
  EXPECT_TRUE(pcx_encode(0, 1, one_colour.data(), true).empty());
}

std::vector<uint8_t> small_file(bool four_planes) {
  const auto indices = test_picture(13, 5, 7);
  return pcx_encode(13, 5, indices.data(), four_planes);
}

TEST(KitPcx, TruncatedAtEveryPoint) {
  for (bool four_planes : {true, false}) {
    const auto bytes = small_file(four_planes);
    for (size_t size = 0; size < bytes.size(); ++size) {
      // A copy of exactly that size, so the sanitizer sees any read past its end.
      const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
      Image image;
      const PcxResult result = kit_load_pcx_bytes(cut.data(), cut.size(), image);
      EXPECT_NE(result, PcxResult::loaded) << "cut at " << size << " four_planes " << four_planes;
      EXPECT_TRUE(image.pixels.empty());
    }
  }
}

void set16(std::vector<uint8_t>& bytes, size_t at, int value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

TEST(KitPcx, DamagedHeadersAndRuns) {
  struct Damage {
    const char* what;
    PcxResult error;
    void (*apply)(std::vector<uint8_t>&);
  };
  const Damage cases[] = {
      {"not ZSoft", PcxResult::not_pcx, [](auto& b) { b[0] = 0x0B; }},
      {"not run-length", PcxResult::not_pcx, [](auto& b) { b[2] = 0; }},
      {"right before left", PcxResult::bad_size, [](auto& b) { set16(b, 4, 20); }},
      {"bottom above top", PcxResult::bad_size, [](auto& b) { set16(b, 6, 9); }},
      {"641 wide", PcxResult::bad_size, [](auto& b) { set16(b, 8, 640); }},
      {"481 high", PcxResult::bad_size, [](auto& b) { set16(b, 10, 480); }},
      {"65536 x 65536", PcxResult::bad_size,
       [](auto& b) {
         set16(b, 8, 0xFFFF);
         set16(b, 10, 0xFFFF);
       }},
      {"line too short", PcxResult::bad_size, [](auto& b) { set16(b, 66, 1); }},
      {"no line at all", PcxResult::bad_size, [](auto& b) { set16(b, 66, 0); }},
      {"line absurdly long", PcxResult::bad_size, [](auto& b) { set16(b, 66, 40000); }},
      {"no planes", PcxResult::bad_format, [](auto& b) { b[65] = 0; }},
      {"two planes", PcxResult::bad_format, [](auto& b) { b[65] = 2; }},
      {"three planes", PcxResult::bad_format, [](auto& b) { b[65] = 3; }},
      {"eight planes", PcxResult::bad_format, [](auto& b) { b[65] = 8; }},
      {"one bit, one plane", PcxResult::bad_format, [](auto& b) { b[65] = 1; }},
      {"8 bits a pixel", PcxResult::bad_format, [](auto& b) { b[3] = 8; }},
      {"2 bits a pixel", PcxResult::bad_format, [](auto& b) { b[3] = 2; }},
      {"0 bits a pixel", PcxResult::bad_format, [](auto& b) { b[3] = 0; }},
      {"run past the line", PcxResult::bad_runs,
       [](auto& b) {
         b.resize(128);
         b.push_back(0xC9);  // 9 bytes where a scan line of 4 planes x 2 bytes holds 8
         b.push_back(0x00);
       }},
      {"run past the last line", PcxResult::bad_runs,
       [](auto& b) {
         b.resize(128);
         for (int y = 0; y < 4; ++y) b.insert(b.end(), {0xC8, 0x00});
         b.insert(b.end(), {0xC7, 0x00, 0xC2, 0x00});
       }},
      {"run of nothing", PcxResult::bad_runs,
       [](auto& b) {
         b.resize(128);
         b.insert(b.end(), {0xC0, 0x00});
       }},
  };
  for (const Damage& damage : cases) {
    // 13 x 5, four planes, two bytes a plane's line: 8 bytes a scan line.
    auto bytes = small_file(true);
    damage.apply(bytes);
    Image image;
    image.x2 = 3;  // a failed load leaves the caller's picture alone
    EXPECT_EQ(kit_load_pcx_bytes(bytes.data(), bytes.size(), image), damage.error) << damage.what;
    EXPECT_EQ(image.x2, 3) << damage.what;
  }
}

TEST(KitPcx, RunsMayCrossPlanesAndTrailingBytesAreIgnored) {
  auto bytes = small_file(true);
  bytes.resize(128);
  for (int y = 0; y < 5; ++y) bytes.insert(bytes.end(), {0xC8, 0xFF});  // all planes in one run
  bytes.insert(bytes.end(), 769, 0x0C);  // as a 256-colour palette would follow
  Image image;
  ASSERT_EQ(kit_load_pcx_bytes(bytes.data(), bytes.size(), image), PcxResult::loaded);
  EXPECT_EQ(image.pixels, std::vector<uint8_t>(13 * 5, 15));
}

class KitPcxFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) / ("kit_pcx_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, old_dir_;
};

TEST_F(KitPcxFiles, LoadsFromTheCurrentDirectoryAndFrees) {
  const auto indices = test_picture(68, 34, 3);
  ASSERT_TRUE(pcx_write("icons.pcx", 68, 34, indices.data(), true));
  Image image;
  ASSERT_EQ(kit_load_pcx("icons.pcx", image), PcxResult::loaded);
  EXPECT_EQ(image.x2 - image.x1 + 1, 68);
  EXPECT_EQ(image.y2 - image.y1 + 1, 34);
  EXPECT_EQ(image.pixels, indices);
  EXPECT_EQ(kit_load_pcx((dir_ / "icons.pcx").string(), image),
            PcxResult::loaded);  // absolute name
  kit_free_image(image);
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_EQ(image.x2, -1);
  EXPECT_EQ(image.y2, -1);
}

TEST_F(KitPcxFiles, MissingAndEmptyFiles) {
  Image image;
  EXPECT_EQ(kit_load_pcx("no such picture.pcx", image), PcxResult::missing);
  EXPECT_EQ(kit_load_pcx("/no/such/picture.pcx", image), PcxResult::missing);
  FILE* empty = fopen("empty.pcx", "wb");
  ASSERT_NE(empty, nullptr);
  fclose(empty);
  EXPECT_EQ(kit_load_pcx("empty.pcx", image), PcxResult::truncated);
  std::filesystem::create_directory("folder.pcx");
  EXPECT_NE(kit_load_pcx("folder.pcx", image), PcxResult::loaded);
#ifndef _WIN32  // Windows has no FIFOs in folders
  // A FIFO would hold the open, then the read, until someone writes to it: never waited on.
  ASSERT_EQ(mkfifo("arrows.pcx", 0600), 0);
  EXPECT_EQ(kit_load_pcx("arrows.pcx", image), PcxResult::missing);
#endif
  EXPECT_TRUE(image.pixels.empty());
}

// The data folder is the one beside the executable once a picture of the game lies there.
TEST_F(KitPcxFiles, FallsBackToTheDataFolder) {
  const std::filesystem::path beside_exe = system_executable_path().parent_path() / "icons.pcx";
  const auto indices = test_picture(5, 3, 11);
  ASSERT_TRUE(pcx_write(beside_exe.string().c_str(), 5, 3, indices.data(), false));
  Image image;
  const PcxResult result = kit_load_pcx("icons.pcx", image);  // not in the current folder
  std::filesystem::remove(beside_exe);
  ASSERT_EQ(result, PcxResult::loaded);
  EXPECT_EQ(image.pixels, indices);
  EXPECT_EQ(kit_load_pcx("arrows.pcx", image), PcxResult::missing);
}

// A picture the host carries inside the program (as a page does) is read before any file of
// that name, and a damaged copy is answered as a damaged file would be.
TEST_F(KitPcxFiles, ThePictureTheHostCarriesComesFirst) {
  const auto carried = test_picture(9, 4, 5);
  const auto on_disk = test_picture(9, 4, 6);
  ASSERT_TRUE(pcx_write("icons.pcx", 9, 4, on_disk.data(), true));
  headless_set_builtin_file("icons.pcx", pcx_encode(9, 4, carried.data(), true));
  auto damaged = pcx_encode(9, 4, carried.data(), false);
  damaged.resize(damaged.size() - 3);
  headless_set_builtin_file("arrows.pcx", damaged);
  Image image;
  EXPECT_EQ(kit_load_pcx("icons.pcx", image), PcxResult::loaded);
  EXPECT_EQ(image.pixels, carried);
  EXPECT_EQ(kit_load_pcx("arrows.pcx", image), PcxResult::truncated);
  headless_reset();  // carries nothing again
  EXPECT_EQ(kit_load_pcx("icons.pcx", image), PcxResult::loaded);
  EXPECT_EQ(image.pixels, on_disk);
}

}  // namespace
