#include "platform/data_dir.h"

#include <unistd.h>

#include <climits>
#include <string>

#ifndef SKRANDEL_DATA_SUBDIR
#define SKRANDEL_DATA_SUBDIR "share/skrandel"
#endif

namespace {

bool holds_pictures(const std::string& dir) {
  for (const char* name : {"arrows.pcx", "icons.pcx"}) {
    if (access((dir + "/" + name).c_str(), R_OK) == 0) return true;
  }
  return false;
}

std::string executable_dir() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  const std::string exe(path, static_cast<size_t>(length));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::string platform_find_data_dir() {
  const std::string dir = executable_dir();
  if (dir.empty()) return "";
  if (holds_pictures(dir)) return dir;
  const std::string installed = dir + "/../" SKRANDEL_DATA_SUBDIR;
  if (holds_pictures(installed)) return installed;
  return "";
}
