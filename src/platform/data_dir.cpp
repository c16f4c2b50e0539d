#include "platform/data_dir.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/executable_path.h"

#ifndef SKRANDEL_DATA_SUBDIR
#define SKRANDEL_DATA_SUBDIR "share/skrandel"
#endif

namespace {

namespace fs = std::filesystem;

bool readable(const fs::path& file) {
  std::FILE* opened = std::fopen(file.string().c_str(), "rb");
  if (opened) std::fclose(opened);
  return opened != nullptr;
}

bool holds_pictures(const fs::path& dir) {
  for (const char* name : {"arrows.pcx", "icons.pcx"}) {
    if (readable(dir / name)) return true;
  }
  return false;
}

}  // namespace

std::string platform_find_data_dir() {
  const fs::path dir = platform_executable_path().parent_path();
  if (dir.empty()) return "";
  if (holds_pictures(dir)) return dir.string();
  const fs::path installed = dir / ".." / SKRANDEL_DATA_SUBDIR;
  if (holds_pictures(installed)) return installed.string();
  return "";
}
