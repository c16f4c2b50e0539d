/*
 * Splits "name = value" text into numbered lines, and finds, reads and replaces such files in the
 * player's config folder. The parser works on text alone, so a caller chains path, read and parse
 * itself. A read that fails just gives none, while a failed write is reported here and the caller
 * is not told.
 */
#include "game/config_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "system/config_dir.h"
#include "system/diagnostics.h"

namespace {

namespace fs = std::filesystem;

// Files of a few lines: anything larger is not one of ours.
constexpr std::uintmax_t max_config_bytes = 64 * 1024;

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

bool config_file_lines(std::string_view text, std::vector<ConfigLine>& lines,
                       std::string& problem) {
  lines.clear();
  int number = 0;
  // A last line without a newline still counts: substr with npos takes the rest, and the emptied
  // text ends the loop.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank and # lines are skipped, so a problem names the line an editor shows.
    ++number;
    const std::string_view line = trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    // Only the first = splits: "stay = =" gives the value "=".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      problem = "line " + std::to_string(number) + " is not \"name = value\"";
      return false;
    }
    lines.push_back(ConfigLine{number, std::string(trimmed(line.substr(0, equals))),
                               std::string(trimmed(line.substr(equals + 1)))});
  }
  return true;
}

std::optional<std::string> config_file_path(const char* name) {
  const std::optional<std::string> dir = system_player_config_dir();
  if (!dir) return std::nullopt;
  return (fs::path(*dir) / name).string();
}

std::optional<std::string> config_file_read(const std::string& path) {
  std::error_code error;
  // file_size answers the largest uintmax_t on failure, so an error counts as too large.
  if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > max_config_bytes) {
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void config_file_write(const std::string& path, const std::string& text) {
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  const std::string fresh = path + ".new";
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is buffered, so a failed write shows in the test below, before the old
    // file is replaced.
    out.close();
    if (!out) {
      report_problem("cannot write " + fresh);
      fs::remove(fresh, error);
      return;
    }
  }
  fs::rename(fresh, path, error);
  if (error) {
    report_problem("cannot put " + fresh + " in place of " + path + ": " + error.message());
    fs::remove(fresh, error);
  }
}
