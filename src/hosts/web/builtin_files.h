// The data files a page carries inside the program: made from the data folder at build time
// (cmake/builtin_files.cmake), so the runtime makes no files for them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

struct WebBuiltinFile {
  const char* name;
  std::span<const uint8_t> bytes;
};
extern const WebBuiltinFile web_builtin_files[];
extern const size_t web_builtin_file_count;
