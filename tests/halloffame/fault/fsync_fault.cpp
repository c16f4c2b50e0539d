// Preloaded into a program, fails its Nth fsync (FSYNC_FAULT_CALL) with the error number
// FSYNC_FAULT_ERRNO, as a network file system reports a write it could not keep. With
// FSYNC_FAULT_LOSE set, the bytes the last pwrite put there are taken back first: the write
// never reached the file.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace {

int fsync_calls = 0;
int last_fd = -1;
off_t last_offset = 0;
std::vector<unsigned char> overwritten;

template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int env_number(const char* name) {
  const char* text = getenv(name);
  return text ? atoi(text) : 0;
}

ssize_t keep_then_write(const char* name, int fd, const void* bytes, size_t count, off_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
  static const Pread real_pread = next<Pread>("pread");
  overwritten.assign(count, 0);
  const ssize_t got = real_pread(fd, overwritten.data(), count, offset);
  overwritten.resize(got > 0 ? static_cast<size_t>(got) : 0);
  last_fd = fd;
  last_offset = offset;
  return next<Pwrite>(name)(fd, bytes, count, offset);
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  return keep_then_write("pwrite", fd, bytes, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) {
  return keep_then_write("pwrite64", fd, bytes, count, offset);
}

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
  static const Fsync real_fsync = next<Fsync>("fsync");
  if (++fsync_calls != env_number("FSYNC_FAULT_CALL")) return real_fsync(fd);
  if (env_number("FSYNC_FAULT_LOSE") != 0 && fd == last_fd) {
    next<Pwrite>("pwrite")(fd, overwritten.data(), overwritten.size(), last_offset);
  }
  errno = env_number("FSYNC_FAULT_ERRNO");
  return -1;
}
