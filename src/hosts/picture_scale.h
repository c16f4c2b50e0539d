// The 640 x 480 picture in a window of any size: where it lies, which of its pixels each window
// pixel shows, and which parts changed between two frames. Knows no window system; colours are
// 32-bit pixels of four 8-bit channels in any order.
#pragma once
#include <cstdint>
#include <vector>

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The largest 4:3 area that fits the output, centred; a whole multiple of the picture instead
// when that fills nearly as much, since it keeps every pixel square and sharp.
PictureRect picture_fit(int output_width, int output_height);

// The picture pixel (0 .. source_length - 1) under an output pixel along one axis, for a
// picture laid at fit_start with fit_length pixels; outside it, the nearest edge.
int picture_source_at(int output, int fit_start, int fit_length, int source_length);

// What one output pixel shows along one axis: weight/256 of source pixel `first` and the rest
// of `first + 1`.
struct ScaleTap {
  int first = 0;
  int weight = 256;
};
constexpr int full_weight = 256;

// Enlarging, this equals enlarging by the next whole multiple with nearest neighbours and then
// reducing by averaging: an output pixel blends two source pixels only where it straddles
// their edge, so edges stay sharp and a whole multiple blends nothing. Reducing (a window
// smaller than the picture) takes the source pixel under each output pixel's centre.
std::vector<ScaleTap> scale_taps(int source_length, int output_length);

uint32_t blend_colours(uint32_t a, uint32_t b, int weight_of_a);

// Draws the picture into a 32-bit output through a fit; keeps the taps for one output size.
class PictureScaler {
 public:
  void set_output_size(int width, int height);
  const PictureRect& fit() const { return fit_; }
  // Draws the output pixels that show any of the source rect's pixels, and returns them as
  // a rect of the output.
  PictureRect draw(const uint8_t* indices, const uint32_t (&colours)[16], const PictureRect& source,
                   uint32_t* pixels, int pitch_pixels);

 private:
  void scale_row(const uint8_t* source_row, const uint32_t (&colours)[16], int begin, int end,
                 uint32_t* out) const;

  PictureRect fit_;
  int multiple_ = 0;  // the fit's width in picture widths when whole, else 0
  std::vector<ScaleTap> x_taps_;
  std::vector<ScaleTap> y_taps_;
  std::vector<uint32_t> upper_row_;
  std::vector<uint32_t> lower_row_;
};

// The parts of the picture to show again: pixels whose index changed, or whose colour did
// (changed_colours has bit i set when colour i looks different now). A few rects that cover
// every such pixel and little else; a frame where nothing changed gives none.
std::vector<PictureRect> changed_areas(const uint8_t* shown, const uint8_t* next,
                                       uint16_t changed_colours);
