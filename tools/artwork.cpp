// Turns the pixel-art grids of data/art into the game's pictures:
//   skrandel-artwork <art folder> <output folder>
// writes arrows.pcx (120 x 120, the direction pad) and icons.pcx (68 x 34, the pieces).
//
// legend.txt maps each grid character to one of the 16 palette colours ("<char> <colour> ...").
// Every other .txt file is one picture: '#' lines are comments, "place <sheet> <x> <y>" puts the
// picture's top-left corner on a sheet, and the remaining lines are its rows, one character per
// pixel. Each pixel of a sheet must be covered by exactly one picture.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pcx_writer.h"

namespace fs = std::filesystem;

namespace {

// The name serves both as the sheet name in "place" lines and as the output file name. Pixels are
// stored row by row, width * height of them.
struct Sheet {
  const char* name;
  int width, height;
  std::vector<int> pixels;  // -1 until a picture covers it
};

// Always returns false, so a reader can report and give up in one statement.
bool fail(const std::string& message) {
  std::fprintf(stderr, "skrandel-artwork: %s\n", message.c_str());
  return false;
}

bool read_legend(const fs::path& path, std::map<char, int>& legend) {
  std::ifstream in(path);
  if (!in) return fail("cannot read " + path.string());
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A '#' starts a comment, so it cannot be a legend character; nor can a space, which the field
    // extraction skips.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string character;
    int colour = -1;
    // "ab 3" fails on the length and "a 16" on the range. Text after the colour is ignored, which
    // leaves room for a description.
    if (!(fields >> character >> colour) || character.size() != 1 || colour < 0 || colour > 15) {
      return fail(path.string() + ":" + std::to_string(number) + ": expected <char> <0..15>");
    }
    // emplace does not replace an existing entry; its second result is false when the character is
    // already mapped.
    if (!legend.emplace(character[0], colour).second) {
      return fail(path.string() + ":" + std::to_string(number) + ": character given twice");
    }
  }
  return true;
}

// Reads the whole file first, then checks and paints pixel by pixel. A failure midway leaves the
// sheet partly painted, so the caller must stop and not write it.
bool place_picture(const fs::path& path, const std::map<char, int>& legend,
                   std::vector<Sheet>& sheets) {
  std::ifstream in(path);
  if (!in) return fail("cannot read " + path.string());
  const std::string where = path.filename().string();
  std::string line;
  Sheet* sheet = nullptr;
  int left = 0, top = 0;
  std::vector<std::string> rows;
  while (std::getline(in, line)) {
    // Drops the carriage return of a Windows line ending, which would otherwise count as one more
    // pixel in the row.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // A line with this prefix is never taken as a picture row.
    if (line.rfind("place ", 0) == 0) {
      std::istringstream fields(line.substr(6));
      std::string name;
      if (!(fields >> name >> left >> top)) return fail(where + ": bad place line");
      for (Sheet& s : sheets) {
        if (name == s.name) sheet = &s;
      }
      if (!sheet) return fail(where + ": no sheet named " + name);
      continue;
    }
    rows.push_back(line);
  }
  if (!sheet) return fail(where + ": no place line");
  if (rows.empty()) return fail(where + ": no rows");
  for (size_t y = 0; y < rows.size(); ++y) {
    const std::string& row = rows[y];
    if (row.size() != rows[0].size()) {
      return fail(where + ": row " + std::to_string(y) + " is not as wide as the first");
    }
    for (size_t x = 0; x < row.size(); ++x) {
      const auto colour = legend.find(row[x]);
      if (colour == legend.end()) {
        return fail(where + ": row " + std::to_string(y) + ": character '" + row[x] +
                    "' is not in the legend");
      }
      // A picture placed at 34, 17 on the 68-wide sheet puts its x 2, y 1 at 36, 18, which is
      // index 18 * 68 + 36 = 1260. The bounds check must precede the indexing, as a negative or
      // large placement would reach outside the vector.
      const int sx = left + static_cast<int>(x), sy = top + static_cast<int>(y);
      if (sx < 0 || sy < 0 || sx >= sheet->width || sy >= sheet->height) {
        return fail(where + ": reaches outside " + sheet->name);
      }
      int& pixel = sheet->pixels[static_cast<size_t>(sy * sheet->width + sx)];
      // Colour 0 counts as covered too; only -1 means free.
      if (pixel != -1) return fail(where + ": overlaps another picture on " + sheet->name);
      pixel = colour->second;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skrandel-artwork <art folder> <output folder>\n");
    return 2;
  }
  const fs::path art = argv[1], out = argv[2];
  std::map<char, int> legend;
  if (!read_legend(art / "legend.txt", legend)) return 1;

  std::vector<Sheet> sheets = {{"arrows.pcx", 120, 120, {}}, {"icons.pcx", 68, 34, {}}};
  // Marks all 14400 and 2312 pixels as uncovered; both the overlap check and the gap check depend
  // on this.
  for (Sheet& s : sheets) s.pixels.assign(static_cast<size_t>(s.width * s.height), -1);

  std::vector<fs::path> pictures;
  std::error_code error;
  // If the folder cannot be opened, the error code is set and the loop runs zero times, hence the
  // check after it.
  for (const auto& entry : fs::directory_iterator(art, error)) {
    const fs::path& p = entry.path();
    // The listing order is unspecified, but it cannot change the finished sheets because pictures
    // may not overlap.
    if (p.extension() == ".txt" && p.filename() != "legend.txt") pictures.push_back(p);
  }
  if (error) {
    fail("cannot list " + art.string());
    return 1;
  }
  for (const fs::path& p : pictures) {
    if (!place_picture(p, legend, sheets)) return 1;
  }

  // Each sheet is checked and written before the next one is examined, so a gap in icons.pcx is
  // reported after arrows.pcx is already on disk.
  for (const Sheet& s : sheets) {
    std::vector<uint8_t> indices(s.pixels.size());
    for (size_t i = 0; i < s.pixels.size(); ++i) {
      if (s.pixels[i] < 0) {
        // Undoes the row-by-row index: 1260 on a sheet 68 wide gives x 36, y 18.
        const int x = static_cast<int>(i) % s.width, y = static_cast<int>(i) / s.width;
        fail(std::string(s.name) + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
             ") is covered by no picture");
        return 1;
      }
      indices[i] = static_cast<uint8_t>(s.pixels[i]);
    }
    const fs::path target = out / s.name;
    if (!pcx_write(target.string().c_str(), s.width, s.height, indices.data(), true)) {
      fail("cannot write " + target.string());
      return 1;
    }
    std::printf("wrote %s (%d x %d)\n", target.string().c_str(), s.width, s.height);
  }
  return 0;
}
