#include <windows.h>

#include <algorithm>

#include "system/private/wide_path_win.h"
#include "system/regular_file.h"

namespace {

// A folder does not open without backup semantics; a pipe or a device opens, but is no disk
// file. Neither kind waits: a pipe with no free instance fails at once.
HANDLE open_regular(const std::string& path) {
  const std::wstring wide = wide_path(path);
  if (wide.empty()) return INVALID_HANDLE_VALUE;
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

bool system_regular_file_opens(const std::string& path) {
  HANDLE file = open_regular(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

FileRead system_read_regular_file(const std::string& path, size_t max_bytes,
                                  std::vector<uint8_t>& bytes) {
  bytes.clear();
  HANDLE file = open_regular(path);
  if (file == INVALID_HANDLE_VALUE) return FileRead::absent;
  uint8_t buffer[16384];
  bool read = true;
  while (bytes.size() < max_bytes) {
    const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, max_bytes - bytes.size()));
    DWORD got = 0;
    if (!ReadFile(file, buffer, want, &got, nullptr)) {
      read = false;
      break;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  CloseHandle(file);
  return read ? FileRead::done : FileRead::failed;
}
