/*
 * Checks type and owner from a single lstat result, and leaves size untouched when it answers
 * false.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "system/file_owner.h"

bool system_own_regular_file(const std::string& path, uint64_t& size) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}
