#include <filesystem>
#include <string>
#include <system_error>

#include "system/data_dir.h"

bool system_make_folder(const std::string& path, std::string* reason) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (std::filesystem::is_directory(path)) return true;
  if (reason != nullptr) *reason = error ? error.message() : "not a folder";
  return false;
}

// The zip keeps the pictures beside the program, never in the installed layout: the hall of
// fame stays in CDTMP or the current folder, as a player who unpacked it expects.
std::optional<std::string> system_player_data_dir() { return std::nullopt; }
