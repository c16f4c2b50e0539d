// skrandel-font-tables OUTPUT [FONT_DIR]
// Turns the VGA console fonts of console-setup-linux (PSF version 1 with a Unicode table) into
// glyph tables indexed by code page 437 byte, the layout of the PC's ROM fonts. Each byte is
// looked up through Unicode in Uni2-VGA<h>, then in Lat15-VGA<h>; a glyph neither has stays
// blank and is listed in the output. FONT_DIR defaults to /usr/share/consolefonts; .psf files
// are read as they are, .psf.gz through gzip.
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/cp437.h"

namespace {

struct PsfFont {
  int height = 0;
  std::vector<uint8_t> glyphs;                  // glyph_count * height
  std::map<uint32_t, int> glyph_of_code_point;  // first glyph that claims a code point
};

std::optional<std::vector<uint8_t>> read_all(FILE* file) {
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  if (ferror(file)) return std::nullopt;
  return bytes;
}

std::optional<std::vector<uint8_t>> read_font_file(const std::string& dir,
                                                   const std::string& name) {
  std::string plain = dir + "/" + name + ".psf";
  if (FILE* file = fopen(plain.c_str(), "rb")) {
    auto bytes = read_all(file);
    fclose(file);
    return bytes;
  }
  std::string packed = plain + ".gz";
  if (packed.find('\'') != std::string::npos) return std::nullopt;
  if (FILE* probe = fopen(packed.c_str(), "rb")) {
    fclose(probe);
  } else {
    return std::nullopt;
  }
  std::string command = "gzip -dc -- '" + packed + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  auto bytes = read_all(pipe);
  if (pclose(pipe) != 0) return std::nullopt;
  return bytes;
}

// PSF1: magic 36 04, mode, glyph height; 256 or 512 glyphs of one byte per row; with mode bit 1
// or 2 a Unicode table follows: per glyph, 16-bit code points, sequences after FFFE, FFFF ends.
std::optional<PsfFont> parse_psf1(const std::vector<uint8_t>& bytes, const std::string& name) {
  if (bytes.size() < 4 || bytes[0] != 0x36 || bytes[1] != 0x04) {
    fprintf(stderr, "%s: not a PSF version 1 font\n", name.c_str());
    return std::nullopt;
  }
  PsfFont font;
  const int mode = bytes[2];
  font.height = bytes[3];
  const size_t glyph_count = (mode & 0x01) ? 512 : 256;
  const size_t glyph_bytes = glyph_count * static_cast<size_t>(font.height);
  if (font.height == 0 || bytes.size() < 4 + glyph_bytes) {
    fprintf(stderr, "%s: truncated glyphs\n", name.c_str());
    return std::nullopt;
  }
  font.glyphs.assign(bytes.begin() + 4, bytes.begin() + 4 + static_cast<long>(glyph_bytes));
  if (!(mode & 0x06)) {
    fprintf(stderr, "%s: no Unicode table\n", name.c_str());
    return std::nullopt;
  }
  size_t at = 4 + glyph_bytes;
  for (size_t glyph = 0; glyph < glyph_count; ++glyph) {
    bool in_sequence = false;
    for (;;) {
      if (at + 2 > bytes.size()) {
        fprintf(stderr, "%s: truncated Unicode table\n", name.c_str());
        return std::nullopt;
      }
      const uint32_t value = bytes[at] | (bytes[at + 1] << 8);
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) {
        in_sequence = true;
        continue;
      }
      if (!in_sequence) font.glyph_of_code_point.emplace(value, static_cast<int>(glyph));
    }
  }
  return font;
}

std::optional<PsfFont> load_font(const std::string& dir, const std::string& name) {
  auto bytes = read_font_file(dir, name);
  if (!bytes) {
    fprintf(stderr, "%s: cannot read %s/%s.psf[.gz]\n", name.c_str(), dir.c_str(), name.c_str());
    return std::nullopt;
  }
  return parse_psf1(*bytes, name);
}

struct Table {
  int height = 0;
  std::vector<uint8_t> rows;  // 256 * height
  std::vector<int> fallbacks, blanks;
};

std::optional<Table> build_table(const std::string& dir, int height) {
  auto primary = load_font(dir, "Uni2-VGA" + std::to_string(height));
  auto secondary = load_font(dir, "Lat15-VGA" + std::to_string(height));
  if (!primary) return std::nullopt;
  for (const PsfFont* font : {&*primary, secondary ? &*secondary : nullptr}) {
    if (font && font->height != height) {
      fprintf(stderr, "font of height %d where %d was expected\n", font->height, height);
      return std::nullopt;
    }
  }
  Table table;
  table.height = height;
  table.rows.assign(256 * static_cast<size_t>(height), 0);
  for (int byte = 0; byte < 256; ++byte) {
    const uint32_t code_point = kit_cp437_to_unicode(static_cast<uint8_t>(byte));
    if (code_point == 0) continue;  // byte 0 is blank in the ROM fonts
    const PsfFont* source = nullptr;
    int glyph = -1;
    for (const PsfFont* font : {&*primary, secondary ? &*secondary : nullptr}) {
      if (!font) continue;
      auto found = font->glyph_of_code_point.find(code_point);
      if (found != font->glyph_of_code_point.end()) {
        source = font;
        glyph = found->second;
        break;
      }
    }
    if (!source) {
      table.blanks.push_back(byte);
      continue;
    }
    if (source != &*primary) table.fallbacks.push_back(byte);
    for (int row = 0; row < height; ++row) {
      table.rows[static_cast<size_t>(byte * height + row)] =
          source->glyphs[static_cast<size_t>(glyph * height + row)];
    }
  }
  return table;
}

std::string byte_list(const std::vector<int>& bytes) {
  if (bytes.empty()) return "none";
  std::string text;
  char item[8];
  for (int byte : bytes) {
    snprintf(item, sizeof item, "%s%02X", text.empty() ? "" : " ", byte);
    text += item;
  }
  return text;
}

void write_table(FILE* out, const Table& table) {
  fprintf(out, "\n// 8x%d. From Lat15-VGA%d: %s. Blank: %s.\n", table.height, table.height,
          byte_list(table.fallbacks).c_str(), byte_list(table.blanks).c_str());
  fprintf(out, "inline constexpr uint8_t rom_font_8x%d[256][%d] = {\n", table.height, table.height);
  for (int byte = 0; byte < 256; ++byte) {
    fprintf(out, "    {");
    for (int row = 0; row < table.height; ++row) {
      fprintf(out, "%s0x%02X", row ? ", " : "",
              table.rows[static_cast<size_t>(byte * table.height + row)]);
    }
    fprintf(out, "},  // %02X U+%04X\n", byte, kit_cp437_to_unicode(static_cast<uint8_t>(byte)));
  }
  fprintf(out, "};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: %s OUTPUT [FONT_DIR]\n", argv[0]);
    return 2;
  }
  const std::string dir = argc == 3 ? argv[2] : "/usr/share/consolefonts";
  std::vector<Table> tables;
  for (int height : {8, 14, 16}) {
    auto table = build_table(dir, height);
    if (!table) return 1;
    tables.push_back(*table);
  }
  FILE* out = fopen(argv[1], "w");
  if (!out) {
    perror(argv[1]);
    return 1;
  }
  fprintf(out,
          "// Generated by skrandel-font-tables from the VGA console fonts of console-setup-linux\n"
          "// (Uni2-VGA8/14/16, gaps from Lat15-VGA8/14/16); do not edit. Licence: "
          "COPYRIGHT.fonts.\n"
          "// Glyph rows top to bottom, bit 7 the leftmost pixel, indexed by code page 437 "
          "byte.\n"
          "// clang-format off\n"
          "#pragma once\n"
          "#include <cstdint>\n");
  for (const Table& table : tables) write_table(out, table);
  fprintf(out, "// clang-format on\n");
  if (fclose(out) != 0) {
    perror(argv[1]);
    return 1;
  }
  for (const Table& table : tables) {
    fprintf(stderr, "8x%d: from Lat15: %s; blank: %s\n", table.height,
            byte_list(table.fallbacks).c_str(), byte_list(table.blanks).c_str());
  }
  return 0;
}
