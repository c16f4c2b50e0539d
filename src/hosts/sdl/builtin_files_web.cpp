// A page carries its pictures inside the program: they are read without the runtime's file
// system, and no files are made for them while the page starts.
#include <string_view>

#include "hosts/web/builtin_files.h"
#include "system/host.h"

std::span<const uint8_t> host_builtin_file(const char* name) {
  for (size_t i = 0; i < web_builtin_file_count; ++i) {
    if (std::string_view(web_builtin_files[i].name) == name) return web_builtin_files[i].bytes;
  }
  return {};
}
