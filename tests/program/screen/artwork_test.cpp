// The committed pictures are what the readable sources in data/art make, and keep to the
// colours that stay put while the game runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/gfx.h"
#include "kit/pcx.h"

namespace {

std::vector<char> bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Artwork, CommittedPicturesMatchTheirSources) {
  const std::filesystem::path source(SKRANDEL_SOURCE_DIR);
  const std::filesystem::path out =
      std::filesystem::path(SKRANDEL_BINARY_DIR) / "tests" / "screen" / "artwork";
  std::filesystem::create_directories(out);
  const std::string command = std::string(SKRANDEL_BINARY_DIR) + "/skrandel-artwork " +
                              (source / "data" / "art").string() + " " + out.string() +
                              " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"arrows.pcx", "icons.pcx"}) {
    EXPECT_EQ(bytes_of(out / name), bytes_of(source / "data" / name))
        << name << " differs from data/art; run skrandel-artwork data/art data";
  }
}

TEST(Artwork, PicturesHaveTheirSizesAndSteadyColours) {
  struct Case {
    const char* name;
    int width, height;
  } cases[] = {{"arrows.pcx", 120, 120}, {"icons.pcx", 68, 34}};
  for (const Case& c : cases) {
    Image image;
    const std::string path = std::string(SKRANDEL_SOURCE_DIR) + "/data/" + c.name;
    ASSERT_EQ(kit_load_pcx(path.c_str(), image), PcxResult::loaded) << c.name;
    EXPECT_EQ(image.x2 + 1, c.width) << c.name;
    EXPECT_EQ(image.y2 + 1, c.height) << c.name;
    // Colour 1 blinks during the name entry and colour 9 drifts all the time.
    for (uint8_t index : image.pixels) {
      ASSERT_NE(index, 1) << c.name;
      ASSERT_NE(index, 9) << c.name;
    }
  }
}

}  // namespace
