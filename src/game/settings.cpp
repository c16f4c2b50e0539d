/*
 * Keeps three settings in a small text file of name and value lines. Loading finds the path, reads
 * the text and parses it, falling back to defaults when a step fails. The values last loaded or
 * saved stay in memory, and the save at the end of a run compares against them, so loading has to
 * come first for that comparison to reflect the file.
 */
#include "game/settings.h"

#include <optional>
#include <vector>

#include "game/config_file.h"
#include "rules/state.h"
#include "system/diagnostics.h"
#include "system/host.h"

namespace {

constexpr const char* file_name = "settings.txt";
constexpr int max_scale = 10;

// While this is false settings_keep_current does nothing, so a run that never turns it on leaves
// the file as it is.
bool keeping = false;
KeptSettings last_in_file;  // as last read or written

bool parse_yes_no(const std::string& value, bool& out) {
  if (value == "yes") {
    out = true;
  } else if (value == "no") {
    out = false;
  } else {
    return false;
  }
  return true;
}

bool parse_scale(const std::string& value, int& out) {
  // At most two digits get through, so stoi can neither throw nor overflow: "-1" and "100" stop
  // here, "11" passes but exceeds max_scale, and "07" gives 7.
  if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != value.npos)
    return false;
  const int scale = std::stoi(value);
  if (scale > max_scale) return false;
  out = scale;
  return true;
}

// One unknown name or bad value makes settings_parse refuse the whole text, not just that line.
bool parse_line(const ConfigLine& line, KeptSettings& settings) {
  if (line.name == "quiet") return parse_yes_no(line.value, settings.quiet);
  if (line.name == "full_screen") return parse_yes_no(line.value, settings.full_screen);
  if (line.name == "scale") return parse_scale(line.value, settings.scale);
  return false;
}

const char* yes_no(bool value) { return value ? "yes" : "no"; }

}  // namespace

bool settings_parse(std::string_view text, KeptSettings& settings, std::string& problem) {
  std::vector<ConfigLine> lines;
  if (!config_file_lines(text, lines, problem)) return false;
  // Starts from the defaults, so a setting the text leaves out gets its default; the caller's
  // settings change only once every line has parsed.
  KeptSettings read;
  for (const ConfigLine& line : lines) {
    if (!parse_line(line, read)) {
      problem = "line " + std::to_string(line.number) + " (\"" + line.name + " = " + line.value +
                "\") is not a setting";
      return false;
    }
  }
  settings = read;
  return true;
}

// The names and the yes/no words must match what parse_line accepts, so a new setting has to be
// added in both places.
std::string settings_text(const KeptSettings& settings) {
  return std::string("# Skrandel's settings, kept between runs (written by the game).\n") +
         "quiet = " + yes_no(settings.quiet) + "\n" +
         "full_screen = " + yes_no(settings.full_screen) + "\n" +
         "# the window at this many times 640 x 480; 0 fits it to the screen\n" +
         "scale = " + std::to_string(settings.scale) + "\n";
}

namespace {

KeptSettings read_settings_file() {
  KeptSettings settings;
  const std::optional<std::string> path = config_file_path(file_name);
  if (!path) return settings;
  const std::optional<std::string> text = config_file_read(*path);
  if (!text) return settings;
  std::string problem;
  if (!settings_parse(*text, settings, problem)) {
    report_problem("settings " + *path + ": " + problem +
                   "; the defaults are used and the file is written anew");
    settings = KeptSettings{};
    config_file_write(*path, settings_text(settings));
  }
  return settings;
}

}  // namespace

KeptSettings settings_load() {
  last_in_file = read_settings_file();
  return last_in_file;
}

void settings_save(const KeptSettings& settings) {
  const std::optional<std::string> path = config_file_path(file_name);
  if (path) config_file_write(*path, settings_text(settings));
  last_in_file = settings;
}

void settings_keep_from_now(bool keep) { keeping = keep; }

void settings_keep_current() {
  if (!keeping) return;
  const HostWindowOptions window = host_window_state();
  // The values follow the field order of KeptSettings; swapping the two bools would still compile.
  const KeptSettings current{game.quiet, window.full_screen, window.scale};
  if (current != last_in_file) settings_save(current);
}
