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

// True when path opens as a regular file this account may read; checked on the opened
// handle, so nothing swapped in after a look at the name can hold the open.
bool system_regular_file_opens(const std::string& path);
// Reads at most max_bytes of the regular file at path into bytes.
FileRead system_read_regular_file(const std::string& path, size_t max_bytes,
                                  std::vector<uint8_t>& bytes);
