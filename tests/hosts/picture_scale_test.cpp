/*
 * Checks the arithmetic that places a palette-indexed screen on an output of another size, and
 * then the drawing itself. The fit gives the picture's rectangle, the taps give each output
 * pixel's source pixel and weight, and the blend mixes two colours by such a weight. The
 * PictureScaler tests draw through the Drawn fixture into a prefilled buffer, so they see both
 * what was written and what was left alone. The ChangedAreas tests compare two index frames, with
 * a mask of changed colours, and ask for areas that cover every affected pixel without growing
 * much beyond them.
 */
#include "hosts/picture_scale.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/gfx.h"

namespace {

// The expected rectangle holds the picture's offset in the output as well as its size, so the
// spare space has to be split between both sides.
struct FitCase {
  int output_width, output_height;
  PictureRect expected;
};

TEST(PictureFit, FillsTheFourByThreeShapeAndKeepsWholeMultiplesThatNearlyFill) {
  // The tighter side decides the size: 1000 x 900 takes the full width, 1000 * 3 / 4 = 750 lines,
  // and half of the 150 spare lines go above. At 1290 x 980 filling the width would need a factor
  // just over 2, yet 2x is kept, with borders of 5 and 10. For 1000 x 200 the width 266.67 rounds
  // to 267, and the odd spare pixel goes to the right, as 733 / 2 gives 366.
  const FitCase cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1290, 980, {5, 10, 1280, 960}},     // a whole multiple a few pixels short of filling
      {1000, 900, {0, 75, 1000, 750}},     // between 1x and 2x: the width fills
      {1280, 1024, {0, 32, 1280, 960}},    // exactly 2x wide
      {1920, 1080, {240, 0, 1440, 1080}},  // the height fills, 2.25x
      {3840, 2160, {480, 0, 2880, 2160}},  // a 4K screen: 4.5x
      {2560, 1920, {0, 0, 2560, 1920}},
      {400, 300, {0, 0, 400, 300}},  // smaller than the picture: shrunk, never cropped
      {1000, 200, {366, 0, 267, 200}},
  };
  for (const FitCase& c : cases) {
    const PictureRect fit = picture_fit(c.output_width, c.output_height);
    // Names the output size in a failure message, since every row fails on the same source lines.
    SCOPED_TRACE(testing::Message() << c.output_width << " x " << c.output_height);
    EXPECT_EQ(fit.x, c.expected.x);
    EXPECT_EQ(fit.y, c.expected.y);
    EXPECT_EQ(fit.width, c.expected.width);
    EXPECT_EQ(fit.height, c.expected.height);
  }
  // An output without width must give an empty picture; the other three fields are left open.
  EXPECT_EQ(picture_fit(0, 480).width, 0);
}

TEST(ScaleTaps, WholeMultiplesRepeatEachPixelAndBlendNothing) {
  for (int multiple : {1, 2, 3, 4, 6}) {
    const std::vector<ScaleTap> taps = scale_taps(640, 640 * multiple);
    for (int i = 0; i < 640 * multiple; ++i) {
      // At 3x, output pixels 3, 4 and 5 all divide down to source pixel 1. A fatal assertion stops
      // at the first wrong tap instead of reporting thousands.
      ASSERT_EQ(taps[static_cast<size_t>(i)].first, i / multiple) << multiple << "x at " << i;
      ASSERT_EQ(taps[static_cast<size_t>(i)].weight, full_weight) << multiple << "x at " << i;
    }
  }
}

TEST(ScaleTaps, BetweenMultiplesOnlyPixelsOnAnEdgeBlendByTheirCoverage) {
  // 4 source pixels onto 5: output 1 covers source 0.8 .. 1.6, a quarter of it in source 0.
  const std::vector<ScaleTap> taps = scale_taps(4, 5);
  // The weight is the share of the first pixel out of 256, and the rest belongs to the pixel after
  // it. Each output pixel spans 0.8 of a source pixel: output 2 covers 1.6 .. 2.4, half of it in
  // source 1, hence 128, and output 3 covers 2.4 .. 3.2, three quarters of it in source 2, hence
  // 192.
  const ScaleTap expected[] = {{0, 256}, {0, 64}, {1, 128}, {2, 192}, {3, 256}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(taps[i].first, expected[i].first) << i;
    EXPECT_EQ(taps[i].weight, expected[i].weight) << i;
  }
  // 1.5625x (1000 wide): neighbours only, in order, and at most one blend per edge.
  const std::vector<ScaleTap> wide = scale_taps(640, 1000);
  int blended = 0;
  int last_first = 0;
  for (const ScaleTap& tap : wide) {
    // A partial weight also reads the pixel after the first, so that neighbour must exist too;
    // only a full weight may name pixel 639.
    ASSERT_LT(tap.first + (tap.weight < full_weight ? 1 : 0), 640);
    // Source positions may repeat but never step back, or the picture would fold over itself.
    ASSERT_GE(tap.first, last_first);
    last_first = tap.first;
    if (tap.weight < full_weight) ++blended;
  }
  EXPECT_EQ(wide.back().first, 639);
  // 640 source pixels have 639 edges between them, and each edge can fall inside one output pixel
  // at most.
  EXPECT_LE(blended, 639);
  // Without this, a table of plain nearest pixels would pass the checks above.
  EXPECT_GT(blended, 0);
  // Shrinking takes the pixel under each output pixel's centre.
  const std::vector<ScaleTap> narrow = scale_taps(640, 320);
  // The centre of output 0 lies at 0.5 * 2 = 1.0, which is source 1, and that of output 319 at
  // 319.5 * 2 = 639.
  EXPECT_EQ(narrow[0].first, 1);
  EXPECT_EQ(narrow[319].first, 639);
  EXPECT_EQ(narrow[319].weight, full_weight);
}

TEST(BlendColours, WeighsEachByteChannelOnItsOwn) {
  // The weight belongs to the first colour: 256 gives it alone and 0 gives the second alone.
  EXPECT_EQ(blend_colours(0xFF00FF00u, 0x00FF00FFu, 256), 0xFF00FF00u);
  EXPECT_EQ(blend_colours(0xFF00FF00u, 0x00FF00FFu, 0), 0x00FF00FFu);
  // Half of 0xFF is 127.5, so the expected 0x80 also pins the rounding to the nearest value,
  // upwards from a half.
  EXPECT_EQ(blend_colours(0xFF00FF00u, 0x00FF00FFu, 128), 0x80808080u);
  EXPECT_EQ(blend_colours(0xFFFFFFFFu, 0xFFFFFFFFu, 77), 0xFFFFFFFFu);  // no carry between
  // A quarter of the first and three quarters of the second: the red byte is (0x10 * 64 + 0x30 *
  // 192) / 256 = 0x28 and the blue one (0x30 * 64 + 0x10 * 192) / 256 = 0x18.
  EXPECT_EQ(blend_colours(0xFF102030u, 0xFF302010u, 64), 0xFF282018u);
}

TEST(PictureSourceAt, MapsThroughTheFitAndClampsOutsideIt) {
  // 2x letterboxed by 5 pixels.
  EXPECT_EQ(picture_source_at(2, 5, 1280, 640), 0);
  // The offset comes off first: 305 and 306 are 300 and 301 pixels into the picture, both source
  // 150 at 2x, and 307 starts source 151.
  EXPECT_EQ(picture_source_at(305, 5, 1280, 640), 150);
  EXPECT_EQ(picture_source_at(306, 5, 1280, 640), 150);
  EXPECT_EQ(picture_source_at(307, 5, 1280, 640), 151);
  // 1284 pixels in is past the picture's 1280, so the answer stops at the last source pixel.
  EXPECT_EQ(picture_source_at(1289, 5, 1280, 640), 639);
  // 1.5625x: output pixel 156 (centre 156.5) lies in source pixel 100 (156.25 .. 157.8).
  EXPECT_EQ(picture_source_at(156, 0, 1000, 640), 100);
  // The centre 155.5 * 0.64 = 99.52 still lies in source 99.
  EXPECT_EQ(picture_source_at(155, 0, 1000, 640), 99);
  EXPECT_EQ(picture_source_at(999, 0, 1000, 640), 639);
  // A picture of no size must answer 0 instead of dividing by its width.
  EXPECT_EQ(picture_source_at(5, 0, 0, 640), 0);
}

// A frame with one coloured rectangle, drawn through a scaler into an output buffer.
struct Drawn {
  // One byte per pixel, row after row; all zero means a screen filled with colour 0.
  std::vector<uint8_t> indices = std::vector<uint8_t>(screen_width * screen_height, 0);
  uint32_t colours[16] = {};
  std::vector<uint32_t> out;
  PictureScaler scaler;
  int width, height;

  Drawn(int output_width, int output_height) : width(output_width), height(output_height) {
    // Sixteen distinct greys, each with 0xFF as its top byte. None of them, nor a blend of two,
    // can equal the 0xDEADBEEF fill, so a pixel holding the fill was never written.
    for (int i = 0; i < 16; ++i) colours[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x111111);
    out.assign(static_cast<size_t>(width * height), 0xDEADBEEFu);
    scaler.set_output_size(width, height);
  }
  // The right and bottom limits are exclusive, and nothing is clipped, so callers must stay within
  // the screen.
  void rect(int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) indices[static_cast<size_t>(y * screen_width + x)] = colour;
  }
  // Rows of the output lie width pixels apart, which at() relies on as well. The result is the
  // output rectangle that was drawn, not the source area passed in.
  PictureRect draw(PictureRect source = {0, 0, screen_width, screen_height}) {
    return scaler.draw(indices.data(), colours, source, out.data(), width);
  }
  uint32_t at(int x, int y) const { return out[static_cast<size_t>(y * width + x)]; }
};

TEST(PictureScaler, AWholeMultipleShowsOnlyThePalettesColours) {
  Drawn d(1290, 980);  // 2x inside a 5 and 10 pixel border
  d.rect(100, 100, 200, 150, 5);
  const PictureRect drawn = d.draw();
  EXPECT_EQ(drawn.x, 5);
  EXPECT_EQ(drawn.y, 10);
  EXPECT_EQ(drawn.width, 1280);
  EXPECT_EQ(drawn.height, 960);
  // At 2x the rectangle's columns 100 .. 199 become 200 .. 399 and its rows 100 .. 149 become 200
  // .. 299. The two corners and the pixels diagonally just beyond them catch a shift by a single
  // pixel.
  EXPECT_EQ(d.at(5 + 200, 10 + 200), d.colours[5]);
  EXPECT_EQ(d.at(5 + 399, 10 + 299), d.colours[5]);
  EXPECT_EQ(d.at(5 + 400, 10 + 300), d.colours[0]);
  EXPECT_EQ(d.at(5 + 199, 10 + 199), d.colours[0]);
  EXPECT_EQ(d.at(2, 200), 0xDEADBEEFu);  // the border is the caller's
  // Scans the picture without its border; one blended pixel anywhere would be a third colour.
  for (int y = 10; y < 970; ++y)
    for (int x = 5; x < 1285; ++x) {
      const uint32_t pixel = d.at(x, y);
      ASSERT_TRUE(pixel == d.colours[0] || pixel == d.colours[5]) << x << ", " << y;
    }
}

TEST(PictureScaler, AWholeMultipleIsNearestNeighbourEverywhere) {
  for (const int multiple : {1, 2, 3}) {
    Drawn d(screen_width * multiple, screen_height * multiple);
    uint32_t seed = 7;
    for (uint8_t& index : d.indices) {
      // The fixed seed and the defined wraparound of unsigned arithmetic give the same picture on
      // every run.
      seed = seed * 1103515245u + 12345u;
      index = static_cast<uint8_t>(seed >> 16);  // high bits too, which the scaler ignores
    }
    const PictureRect source{13, 5, 301, 77};  // begins and ends off any 8-pixel group
    d.draw(source);
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) {
        const int sx = x / multiple, sy = y / multiple;
        // The area ends before column 314 and row 82. Beyond it the fill must survive, so drawing
        // too much fails just as drawing too little does.
        const bool inside = sx >= source.x && sx < source.x + source.width && sy >= source.y &&
                            sy < source.y + source.height;
        const uint32_t expected =
            inside ? d.colours[d.indices[static_cast<size_t>(sy * screen_width + sx)] & 15]
                   : 0xDEADBEEFu;
        ASSERT_EQ(d.at(x, y), expected) << multiple << "x at " << x << ", " << y;
      }
  }
}

TEST(PictureScaler, BetweenMultiplesEdgesBlendAcrossOnePixelAtMost) {
  // Exactly 4:3, so the picture has no border and output coordinates are picture coordinates.
  Drawn d(1000, 750);
  d.rect(100, 100, 200, 150, 15);
  d.draw();
  // Source column 100 starts at 156.25: output 156 is a blend, 157 is pure.
  const int y = 200;  // inside the rectangle (source 128)
  EXPECT_EQ(d.at(155, y), d.colours[0]);
  // Output 156 lies a quarter in source 99 and three quarters in source 100, so it can match
  // neither pure colour.
  EXPECT_NE(d.at(156, y), d.colours[0]);
  EXPECT_NE(d.at(156, y), d.colours[15]);
  EXPECT_EQ(d.at(157, y), d.colours[15]);
  EXPECT_EQ(d.at(200, y), d.colours[15]);
}

TEST(PictureScaler, DrawsOnlyWhatAChangedAreaTouches) {
  Drawn d(1000, 750);
  // The limits are rounded outwards: a pixel that the changed one covers only in part must be
  // redrawn too, or a stale edge would remain.
  const PictureRect drawn = d.draw({100, 100, 1, 1});
  // Source pixel 100 covers output 156.25 .. 157.8: outputs 156 and 157.
  EXPECT_EQ(drawn.x, 156);
  EXPECT_EQ(drawn.width, 2);
  EXPECT_EQ(drawn.y, 156);
  EXPECT_EQ(drawn.height, 2);
  EXPECT_EQ(d.at(155, 156), 0xDEADBEEFu);
  EXPECT_EQ(d.at(158, 156), 0xDEADBEEFu);
  EXPECT_NE(d.at(156, 156), 0xDEADBEEFu);
}

std::vector<uint8_t> blank() { return std::vector<uint8_t>(screen_width * screen_height, 0); }

// Right and bottom edges are exclusive, so areas that touch do not share pixels.
bool covers(const std::vector<PictureRect>& areas, int x, int y) {
  for (const PictureRect& a : areas)
    if (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height) return true;
  return false;
}

// Pixels in overlapping areas count once per area, so a limit on this sum also limits redrawing
// the same pixel twice.
long long area_of(const std::vector<PictureRect>& areas) {
  long long total = 0;
  for (const PictureRect& a : areas) total += static_cast<long long>(a.width) * a.height;
  return total;
}

TEST(ChangedAreas, NothingChangedGivesNone) {
  const std::vector<uint8_t> frame = blank();
  // Both arguments are the same frame, so any area would have to come from the mask, and that is
  // zero.
  EXPECT_TRUE(changed_areas(frame.data(), frame.data(), 0).empty());
  // A colour that changed but that no pixel shows.
  EXPECT_TRUE(changed_areas(frame.data(), frame.data(), 1u << 9).empty());
}

TEST(ChangedAreas, CoverChangedIndicesAndPixelsOfChangedColours) {
  std::vector<uint8_t> shown = blank();
  std::vector<uint8_t> next = blank();
  // Pixel 400, 300 differs between the frames. Pixel 10, 20 holds index 9 in both and counts only
  // because bit 9 of the mask marks that colour as changed.
  next[static_cast<size_t>(300 * screen_width + 400)] = 3;
  shown[static_cast<size_t>(20 * screen_width + 10)] = 9;
  next[static_cast<size_t>(20 * screen_width + 10)] = 9;
  const std::vector<PictureRect> areas = changed_areas(shown.data(), next.data(), 1u << 9);
  EXPECT_TRUE(covers(areas, 400, 300));
  EXPECT_TRUE(covers(areas, 10, 20));
  // This point lies inside the box around both changes, so merging them into one area would fail
  // here.
  EXPECT_FALSE(covers(areas, 200, 160));
  EXPECT_LE(area_of(areas), 4);
}

TEST(ChangedAreas, AFrameOfThinLinesStaysFarSmallerThanItsBoundingBox) {
  // The backdrop's drifting colour lies on thin frame lines around and across the screen,
  // dotted as a pattern is.
  std::vector<uint8_t> frame = blank();
  // Only every third pixel along a line is set, so an area finder that needs unbroken runs would
  // break the lines into many pieces.
  auto dot = [&](int x, int y) {
    if ((x + y) % 3 == 0) frame[static_cast<size_t>(y * screen_width + x)] = 9;
  };
  for (int x = 0; x < screen_width; ++x)
    for (int t = 0; t < 6; ++t) {
      dot(x, t);
      dot(x, screen_height - 1 - t);
    }
  for (int y = 0; y < screen_height; ++y)
    for (int t = 0; t < 6; ++t) {
      dot(t, y);
      dot(screen_width - 1 - t, y);
      dot(490 + t, y);
    }
  // The same frame twice: every area here comes from the changed colour alone.
  const std::vector<PictureRect> areas = changed_areas(frame.data(), frame.data(), 1u << 9);
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      if (frame[static_cast<size_t>(y * screen_width + x)] == 9) {
        ASSERT_TRUE(covers(areas, x, y)) << x << ", " << y;
      }
  // The bounding box is the whole screen. The bands hold about 16,100 pixels even when taken as
  // solid, well under the limit of 38,400, so the gaps between dots may be included but the space
  // between bands may not.
  EXPECT_LT(area_of(areas), screen_width * screen_height / 8);
}

}  // namespace
