/*
 * Opens a path, lets only a regular file through, and either closes it again or reads it up to a
 * cap. Both public functions go through open_regular, so they agree on what counts as a file, and
 * both close the handle they get.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "system/regular_file.h"

namespace {

// Opens without waiting and keeps only a regular file, as the opened handle says.
int open_regular(const char* path) {
  // O_NONBLOCK makes the open of a FIFO with no writer return at once; O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool read_capped(int fd, size_t max_bytes, std::vector<uint8_t>& bytes) {
  uint8_t buffer[16384];
  while (bytes.size() < max_bytes) {
    const size_t want = std::min(sizeof buffer, max_bytes - bytes.size());
    const ssize_t got = ::read(fd, buffer, want);
    // A signal that interrupts the read before any data came is no failure, so the read is
    // repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return true;
}

}  // namespace

bool system_regular_file_opens(const std::string& path) {
  const int fd = open_regular(path.c_str());
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A file longer than max_bytes is cut there and still counts as done; after failed, bytes holds
// what was read before the error.
FileRead system_read_regular_file(const std::string& path, size_t max_bytes,
                                  std::vector<uint8_t>& bytes) {
  bytes.clear();
  const int fd = open_regular(path.c_str());
  if (fd < 0) return FileRead::absent;
  const bool read = read_capped(fd, max_bytes, bytes);
  ::close(fd);
  return read ? FileRead::done : FileRead::failed;
}
