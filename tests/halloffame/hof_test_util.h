// Temporary directories, whole files and the bells of the hall-of-fame tests.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "halloffame/hof_file.h"

using Bytes = std::vector<uint8_t>;

// The folder the tests open the hall of fame in (none: the current folder).
inline std::optional<std::string> hof_folder;
inline void hof_open_in_folder() {
  hof_open(hof_folder ? hof_folder->c_str() : nullptr, "skran.hof");
}

inline void put_le32(Bytes& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline Bytes pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

inline Bytes encoded(const HallOfFame& record) {
  Bytes bytes(hof_section_bytes);
  hof_encode_section(record, bytes.data());
  return bytes;
}

inline Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs one step and returns what it printed; the hall of fame prints nothing but bells.
inline std::string printed_by(const std::function<void()>& step) {
  ::testing::internal::CaptureStdout();
  step();
  return ::testing::internal::GetCapturedStdout();
}
inline std::string bells(int count) { return std::string(static_cast<size_t>(count), '\a'); }

// The immutable flag is the one thing that stops root from writing or deleting.
inline bool set_immutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

// Makes a file impossible to open for writing; false when this system cannot do that.
inline bool make_unwritable(const std::string& path) {
  if (::geteuid() == 0) {
    if (!set_immutable(path, true)) return false;
  } else if (::chmod(path.c_str(), 0444) != 0) {
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  return fd < 0;
}

// Makes a directory whose entries cannot be removed; false when this system cannot do that.
inline bool make_undeletable_dir(const std::string& dir) {
  if (::geteuid() == 0) return set_immutable(dir, true);
  return ::chmod(dir.c_str(), 0555) == 0;
}

class TempDir {
 public:
  TempDir() {
    std::string base = std::filesystem::temp_directory_path().string() + "/skrandel-hof-XXXXXX";
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) != nullptr) path_ = name.data();
  }
  ~TempDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      set_immutable(entry.path().string(), false);
      ::chmod(entry.path().c_str(), 0755);
    }
    set_immutable(path_, false);
    ::chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
