/*
 * Follows the /proc/self/exe link; a failed read gives an empty path.
 */
#include <system_error>

#include "system/executable_path.h"

std::filesystem::path system_executable_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}
