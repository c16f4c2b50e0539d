/*
 * Locates the picture folder and builds the player's folder path. The search and the installed
 * test share one probe for the pictures, and pictures beside the executable win over the installed
 * layout.
 */
#include "system/data_dir.h"

#include <filesystem>
#include <string>

#include "system/executable_path.h"
#include "system/regular_file.h"

#ifndef SKRANDEL_DATA_SUBDIR
#define SKRANDEL_DATA_SUBDIR "share/skrandel"
#endif

namespace {

namespace fs = std::filesystem;

bool holds_pictures(const fs::path& dir) {
  for (const char* name : {"arrows.pcx", "icons.pcx"}) {
    if (system_regular_file_opens((dir / name).string())) return true;
  }
  return false;
}

bool is_absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string system_executable_dir() { return system_executable_path().parent_path().string(); }

std::string system_find_data_dir() {
  const fs::path dir = system_executable_dir();
  // An empty dir would turn both probes into paths relative to the current directory.
  if (dir.empty()) return "";
  if (holds_pictures(dir)) return dir.string();
  const fs::path installed = dir / ".." / SKRANDEL_DATA_SUBDIR;
  if (holds_pictures(installed)) return installed.string();
  return "";
}

bool system_is_installed(const std::string& exe_dir) {
  return !exe_dir.empty() && !holds_pictures(exe_dir) &&
         holds_pictures(fs::path(exe_dir) / ".." / SKRANDEL_DATA_SUBDIR);
}

std::string system_player_data_path(const char* xdg_data_home, const char* home) {
  // A relative or empty value is passed over: "data" with home "/home/me" gives
  // "/home/me/.local/share/skrandel".
  if (is_absolute(xdg_data_home)) return std::string(xdg_data_home) + "/skrandel";
  if (is_absolute(home)) return std::string(home) + "/.local/share/skrandel";
  return "";
}
