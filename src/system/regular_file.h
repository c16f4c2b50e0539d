// Reading a small file of the program's (a picture) without ever waiting on it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FileRead {
  done,
  absent,  // no such file, or anything but a regular file (a FIFO by that name would hold
           // the open, and then the read, for good)
  failed,  // opened, but reading it failed
};

// Reads at most max_bytes of the regular file at path into bytes.
FileRead system_read_regular_file(const std::string& path, size_t max_bytes,
                                  std::vector<uint8_t>& bytes);
