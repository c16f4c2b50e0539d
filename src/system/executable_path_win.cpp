#include <windows.h>

#include <string>

#include "system/executable_path.h"

std::filesystem::path system_executable_path() {
  // The wide call, so that a folder name outside the code page still comes back whole; a path
  // that filled the buffer may be cut, so the buffer grows until it did not.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768) return {};  // the longest path the system has
    path.resize(path.size() * 2);
  }
}
