// The program's paths are UTF-8 (its manifest sets that code page); the wide calls take
// UTF-16. Only the Windows files include this.
#pragma once
#include <windows.h>

#include <string>

inline std::wstring wide_path(const std::string& path) {
  if (path.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                         static_cast<int>(path.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                      wide.data(), length);
  return wide;
}
