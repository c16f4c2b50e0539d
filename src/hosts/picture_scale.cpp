#include "hosts/picture_scale.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "kit/gfx.h"

namespace {

// A whole multiple is kept while it fills at least this share of the 4:3 fit, in percent: the
// border it leaves is a few pixels, and a scale a hair above it would blend a column here and
// there for nothing.
constexpr int whole_multiple_min_share_percent = 97;

// changed_areas: runs of changed pixels closer than this are one run, and a run continues the
// area above it when both its ends lie within the slack of the area's.
constexpr int run_gap_px = 8;
constexpr int edge_slack_px = 4;
// More areas than this cost more in calls than they save in pixels: their bounding box instead.
constexpr size_t max_areas = 64;

int floor_div(long long numerator, long long denominator) {
  long long quotient = numerator / denominator;
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
  return static_cast<int>(quotient);
}

int whole_multiple(int output_width, int output_height) {
  return std::min(output_width / screen_width, output_height / screen_height);
}

// [begin, end) of the output pixels whose footprint overlaps source pixels [begin, end).
void output_span(int source_begin, int source_end, int source_length, int output_length, int& begin,
                 int& end) {
  const long long out = output_length;
  begin = static_cast<int>(source_begin * out / source_length);
  end = static_cast<int>((source_end * out + source_length - 1) / source_length);
  begin = std::clamp(begin, 0, output_length);
  end = std::clamp(end, begin, output_length);
}

constexpr uint64_t every_byte = 0x0101010101010101u;

// Whether any of the eight pixels packed in group shows one of the colours.
bool holds_colour(uint64_t group, const uint8_t* colours, int count) {
  const uint64_t low_nibbles = group & (every_byte * 0x0F);
  for (int i = 0; i < count; ++i) {
    const uint64_t differences = low_nibbles ^ (every_byte * colours[i]);
    // Sets a byte's top bit where that byte is zero.
    if (((differences - every_byte) & ~differences & (every_byte * 0x80)) != 0) return true;
  }
  return false;
}

}  // namespace

PictureRect picture_fit(int output_width, int output_height) {
  PictureRect fit;
  if (output_width <= 0 || output_height <= 0) return fit;
  // Width-bound when the output is no wider than 4:3.
  if (static_cast<long long>(output_width) * screen_height <=
      static_cast<long long>(output_height) * screen_width) {
    fit.width = output_width;
    fit.height = std::max(1, (output_width * screen_height + screen_width / 2) / screen_width);
  } else {
    fit.height = output_height;
    fit.width = std::max(1, (output_height * screen_width + screen_height / 2) / screen_height);
  }
  const int multiple = whole_multiple(output_width, output_height);
  if (multiple >= 1 &&
      multiple * screen_width * 100 >= fit.width * whole_multiple_min_share_percent) {
    fit.width = multiple * screen_width;
    fit.height = multiple * screen_height;
  }
  fit.x = (output_width - fit.width) / 2;
  fit.y = (output_height - fit.height) / 2;
  return fit;
}

int picture_source_at(int output, int fit_start, int fit_length, int source_length) {
  if (fit_length <= 0 || source_length <= 0) return 0;
  // The output pixel's centre, in source pixels.
  const long long centre_twice = 2LL * (output - fit_start) + 1;
  const int source = floor_div(centre_twice * source_length, 2LL * fit_length);
  return std::clamp(source, 0, source_length - 1);
}

std::vector<ScaleTap> scale_taps(int source_length, int output_length) {
  std::vector<ScaleTap> taps(static_cast<size_t>(std::max(output_length, 0)));
  if (source_length <= 0 || output_length <= 0) return taps;
  const long long out = output_length;
  const long long in = source_length;
  for (int i = 0; i < output_length; ++i) {
    ScaleTap& tap = taps[static_cast<size_t>(i)];
    // The output pixel covers [start, start + in) in units of 1 / out source pixels.
    const long long start = i * in;
    if (out < in) {
      tap.first = static_cast<int>(std::min((start + in / 2) / out, in - 1));
      continue;
    }
    tap.first = static_cast<int>(start / out);
    const long long edge = (tap.first + 1) * out;
    if (start + in <= edge) continue;  // wholly inside one source pixel
    tap.weight = static_cast<int>(((edge - start) * full_weight + in / 2) / in);
    if (tap.weight <= 0) {
      ++tap.first;
      tap.weight = full_weight;
    }
  }
  return taps;
}

uint32_t blend_colours(uint32_t a, uint32_t b, int weight_of_a) {
  if (weight_of_a >= full_weight) return a;
  if (weight_of_a <= 0) return b;
  const auto wa = static_cast<uint32_t>(weight_of_a);
  const uint32_t wb = full_weight - wa;
  // Two channels at a time, each with 16 bits of room for the products.
  const uint32_t even =
      (((a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t odd =
      ((((a >> 8) & 0x00FF00FFu) * wa + ((b >> 8) & 0x00FF00FFu) * wb + 0x00800080u)) & 0xFF00FF00u;
  return even | odd;
}

void PictureScaler::set_output_size(int width, int height) {
  fit_ = picture_fit(width, height);
  x_taps_ = scale_taps(screen_width, fit_.width);
  multiple_ = fit_.width % screen_width == 0 ? fit_.width / screen_width : 0;
  y_taps_ = scale_taps(screen_height, fit_.height);
  upper_row_.assign(static_cast<size_t>(fit_.width), 0);
  lower_row_.assign(static_cast<size_t>(fit_.width), 0);
}

void PictureScaler::scale_row(const uint8_t* source_row, const uint32_t (&colours)[16], int begin,
                              int end, uint32_t* out) const {
  if (multiple_ > 0) {  // no blends: each picture pixel fills multiple_ output pixels
    int source = begin / multiple_;
    for (int x = begin; x < end; ++source) {
      const uint32_t colour = colours[source_row[source] & 15];
      for (const int stop = std::min(end, (source + 1) * multiple_); x < stop; ++x) out[x] = colour;
    }
    return;
  }
  for (int x = begin; x < end; ++x) {
    const ScaleTap tap = x_taps_[static_cast<size_t>(x)];
    const uint32_t colour = colours[source_row[tap.first] & 15];
    out[x] = tap.weight == full_weight
                 ? colour
                 : blend_colours(colour, colours[source_row[tap.first + 1] & 15], tap.weight);
  }
}

PictureRect PictureScaler::draw(const uint8_t* indices, const uint32_t (&colours)[16],
                                const PictureRect& source, uint32_t* pixels, int pitch_pixels) {
  int x_begin = 0, x_end = 0, y_begin = 0, y_end = 0;
  output_span(source.x, source.x + source.width, screen_width, fit_.width, x_begin, x_end);
  output_span(source.y, source.y + source.height, screen_height, fit_.height, y_begin, y_end);
  const uint32_t* previous = nullptr;  // the output row above, when it shows the same
  int previous_first = -1;
  for (int y = y_begin; y < y_end; ++y) {
    const ScaleTap tap = y_taps_[static_cast<size_t>(y)];
    uint32_t* row = pixels + static_cast<std::ptrdiff_t>(fit_.y + y) * pitch_pixels + fit_.x;
    const uint8_t* upper = indices + static_cast<std::ptrdiff_t>(tap.first) * screen_width;
    if (tap.weight == full_weight) {
      if (previous && previous_first == tap.first) {
        std::memcpy(row + x_begin, previous + x_begin,
                    static_cast<size_t>(x_end - x_begin) * sizeof *row);
      } else {
        scale_row(upper, colours, x_begin, x_end, row);
      }
      previous = row;
      previous_first = tap.first;
      continue;
    }
    scale_row(upper, colours, x_begin, x_end, upper_row_.data());
    scale_row(upper + screen_width, colours, x_begin, x_end, lower_row_.data());
    for (int x = x_begin; x < x_end; ++x) {
      const auto i = static_cast<size_t>(x);
      row[x] = blend_colours(upper_row_[i], lower_row_[i], tap.weight);
    }
    previous = nullptr;
  }
  return {fit_.x + x_begin, fit_.y + y_begin, x_end - x_begin, y_end - y_begin};
}

std::vector<PictureRect> changed_areas(const uint8_t* shown, const uint8_t* next,
                                       uint16_t changed_colours) {
  struct OpenArea {
    PictureRect rect;
    int last_row = 0;  // the last row with a run in it
  };
  std::vector<PictureRect> areas;
  std::vector<OpenArea> open;
  std::vector<std::pair<int, int>> runs;  // [begin, end) in this row
  uint8_t colour_list[16];
  int colour_count = 0;
  for (int colour = 0; colour < 16; ++colour) {
    if ((changed_colours >> colour) & 1) colour_list[colour_count++] = static_cast<uint8_t>(colour);
  }
  // An area goes on across a few rows with nothing in them (a pattern's sparse rows).
  auto close_stopped = [&](int y) {
    auto stopped = [&](const OpenArea& area) {
      const bool done = y - area.last_row >= run_gap_px;
      if (done) areas.push_back(area.rect);
      return done;
    };
    open.erase(std::remove_if(open.begin(), open.end(), stopped), open.end());
  };
  for (int y = 0; y < screen_height; ++y) {
    const uint8_t* before = shown + static_cast<std::ptrdiff_t>(y) * screen_width;
    const uint8_t* after = next + static_cast<std::ptrdiff_t>(y) * screen_width;
    runs.clear();
    if (changed_colours != 0 || std::memcmp(before, after, screen_width) != 0) {
      // Eight pixels at a time; only a group that may hold a change is looked at closely.
      for (int group = 0; group < screen_width; group += 8) {
        uint64_t was = 0, now = 0;
        std::memcpy(&was, before + group, sizeof was);
        std::memcpy(&now, after + group, sizeof now);
        if (was == now && !holds_colour(now, colour_list, colour_count)) continue;
        for (int x = group; x < group + 8; ++x) {
          const bool changed =
              before[x] != after[x] || ((changed_colours >> (after[x] & 15)) & 1) != 0;
          if (!changed) continue;
          if (!runs.empty() && x - runs.back().second < run_gap_px) {
            runs.back().second = x + 1;
          } else {
            runs.emplace_back(x, x + 1);
          }
        }
      }
    }
    for (const auto& run : runs) {
      const int begin = run.first;
      const int end = run.second;
      auto matches = [&](const OpenArea& area) {
        return area.last_row != y && std::abs(area.rect.x - begin) <= edge_slack_px &&
               std::abs(area.rect.x + area.rect.width - end) <= edge_slack_px;
      };
      auto found = std::find_if(open.begin(), open.end(), matches);
      if (found == open.end()) {
        open.push_back({{begin, y, end - begin, 1}, y});
        continue;
      }
      PictureRect& rect = found->rect;
      const int right = std::max(rect.x + rect.width, end);
      rect.x = std::min(rect.x, begin);
      rect.width = right - rect.x;
      rect.height = y + 1 - rect.y;
      found->last_row = y;
    }
    close_stopped(y);
  }
  close_stopped(screen_height + run_gap_px);
  if (areas.size() <= max_areas) return areas;
  PictureRect box = areas.front();
  for (const PictureRect& area : areas) {
    const int right = std::max(box.x + box.width, area.x + area.width);
    const int bottom = std::max(box.y + box.height, area.y + area.height);
    box.x = std::min(box.x, area.x);
    box.y = std::min(box.y, area.y);
    box.width = right - box.x;
    box.height = bottom - box.y;
  }
  return {box};
}
