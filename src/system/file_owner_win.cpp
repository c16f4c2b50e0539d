#include <filesystem>
#include <system_error>

#include "system/file_owner.h"
#include "system/private/wide_path_win.h"

// The game's folders on Windows are the player's own (beside the game or in
// %LOCALAPPDATA%), so a regular file there counts as this account's.
bool system_own_regular_file(const std::string& path, uint64_t& size) {
  std::error_code error;
  const std::filesystem::path file(wide_path(path));
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) return false;
  const std::uintmax_t length = std::filesystem::file_size(file, error);
  if (error) return false;
  size = static_cast<uint64_t>(length);
  return true;
}
