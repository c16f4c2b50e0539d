#include "halloffame/hof_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host.h"
#include "rules/state.h"

HallOfFame hof;

namespace {

constexpr int name_bytes = 31;                              // last_name on disk
constexpr int rest_bytes = hof_section_bytes - name_bytes;  // created .. entries
constexpr int entry_bytes = 38;
constexpr size_t path_capacity = 128;

const char* const default_names[2] = {"Hallorin - Zombrin", "Hallorin - Boxlore"};

int hof_fd = -1;

void ring_bell(int times) {
  for (int i = 0; i < times; ++i) std::fputc(7, stdout);
  if (times > 0) std::fflush(stdout);
}

// The path buffer holds at most 127 characters; a longer path is no path at all.
bool build_path(const char* file_name, char (&path)[path_capacity]) {
  int length = 0;
  if (game.hof_dir) {
    // '/' is this system's separator: a backslash would name a file in the current directory.
    length = std::snprintf(path, sizeof path, "%s/%s", game.hof_dir->c_str(), file_name);
  } else {
    length = std::snprintf(path, sizeof path, "%s", file_name);
  }
  return length >= 0 && static_cast<size_t>(length) < sizeof path;
}

int open_rw(const char* path) {
  return ::open(path, O_RDWR | O_CREAT | O_CLOEXEC,
                S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
}

// Another copy of the game may share the file: each looks at or changes it only under a lock,
// so a section is always one copy's whole record, never a mix of two.
void lock_file(int fd, int how) {
  while (::flock(fd, how) != 0 && errno == EINTR) {
  }
}

void unlock_file(int fd) { ::flock(fd, LOCK_UN); }

// True while fd is still the file that the path names (another copy may have replaced it).
bool still_at_path(int fd, const char* path) {
  struct stat by_fd {
  }, by_path{};
  return ::fstat(fd, &by_fd) == 0 && ::stat(path, &by_path) == 0 &&
         by_fd.st_ino == by_path.st_ino && by_fd.st_dev == by_path.st_dev;
}

// Whole transfers or a short count, as the file services report them.
size_t read_fully(int fd, uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

size_t write_fully(int fd, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  return done;
}

bool valid_section(int16_t section) { return section == 0 || section == 1; }

void put32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}
void put16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}
uint32_t get32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
         static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}
uint16_t get16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | in[1] << 8); }

}  // namespace

void hof_encode_section(const HallOfFame& record, uint8_t out[hof_section_bytes]) {
  std::memcpy(out, record.last_name, name_bytes);
  put32(out + 31, static_cast<uint32_t>(record.created));
  put32(out + 35, static_cast<uint32_t>(record.games_played));
  put32(out + 39, std::bit_cast<uint32_t>(record.average_score));
  for (int i = 0; i < 10; ++i) {
    uint8_t* e = out + 43 + entry_bytes * i;
    put32(e, static_cast<uint32_t>(record.entries[i].score));
    put16(e + 4, static_cast<uint16_t>(record.entries[i].level));
    std::memcpy(e + 6, record.entries[i].name, sizeof record.entries[i].name);
  }
}

// A name without a terminator inside its field keeps what fits before the field's last byte,
// so nothing later reads past the field.
void hof_decode_section(const uint8_t in[hof_section_bytes], HallOfFame& record) {
  std::memcpy(record.last_name, in, name_bytes);
  record.last_name[name_bytes - 1] = '\0';
  record.created = static_cast<int32_t>(get32(in + 31));
  record.games_played = static_cast<int32_t>(get32(in + 35));
  record.average_score = std::bit_cast<float>(get32(in + 39));
  for (int i = 0; i < 10; ++i) {
    const uint8_t* e = in + 43 + entry_bytes * i;
    HofEntry& entry = record.entries[i];
    entry.score = static_cast<int32_t>(get32(e));
    entry.level = static_cast<int16_t>(get16(e + 4));
    std::memcpy(entry.name, e + 6, sizeof entry.name);
    entry.name[sizeof entry.name - 1] = '\0';
  }
}

void hof_open(const char* file_name) {
  hof_close();  // a second open must not leak the first handle
  int code = 0;
  char path[path_capacity];
  int fd = -1;
  if (!build_path(file_name, path)) {
    code = 1;
  } else if ((fd = open_rw(path)) < 0) {
    code = 1;
  } else {
    lock_file(fd, LOCK_EX);
    for (int tries = 0; tries < 3 && !still_at_path(fd, path); ++tries) {
      const int again = open_rw(path);  // another copy replaced the file while we waited
      if (again < 0) break;
      ::close(fd);
      fd = again;
      lock_file(fd, LOCK_EX);
    }
    struct stat info {};
    const bool right_length = ::fstat(fd, &info) == 0 && info.st_size == hof_file_bytes;
    if (!right_length) {
      const bool deleted = ::unlink(path) == 0;
      ::close(fd);  // also gives up the lock
      fd = -1;
      if (!deleted) {
        code = 2;
      } else if ((fd = open_rw(path)) < 0) {
        code = 3;
      } else {
        lock_file(fd, LOCK_EX);
        if (::ftruncate(fd, hof_file_bytes) != 0) {
          ::close(fd);
          fd = -1;
          code = 4;
        }
      }
    }
    if (fd >= 0) unlock_file(fd);
  }
  hof_fd = fd;
  ring_bell(code);
}

void hof_read(int16_t section) {
  int code = 0;
  uint8_t bytes[hof_section_bytes];
  if (hof_fd < 0) {
    code = 1;
  } else {
    lock_file(hof_fd, LOCK_SH);
    if (!valid_section(section) ||
        ::lseek(hof_fd, static_cast<off_t>(section) * hof_section_bytes, SEEK_SET) < 0) {
      code = 2;
    } else if (read_fully(hof_fd, bytes, name_bytes) != name_bytes) {
      code = 3;
    } else if (read_fully(hof_fd, bytes + name_bytes, rest_bytes) != rest_bytes) {
      code = 4;
    }
    unlock_file(hof_fd);
  }
  if (code == 0) hof_decode_section(bytes, hof);
  if (code != 0 || hof.created == 0) hof_set_defaults(section);
  ring_bell(code);
}

void hof_set_defaults(int16_t section) {
  const char* name = default_names[section == 1 ? 1 : 0];
  HofEntry slot{};
  std::strncpy(slot.name, name, sizeof slot.name - 1);
  std::memset(hof.last_name, 0, sizeof hof.last_name);
  std::strncpy(hof.last_name, name, sizeof hof.last_name - 1);
  hof.created = static_cast<int32_t>(host_calendar_seconds());
  hof.games_played = 0;
  hof.average_score = 0.0f;
  for (HofEntry& entry : hof.entries) entry = slot;
}

void hof_write(int16_t section) {
  int code = 0;
  uint8_t bytes[hof_section_bytes];
  hof_encode_section(hof, bytes);
  if (hof_fd < 0) {
    code = 1;
  } else {
    lock_file(hof_fd, LOCK_EX);
    if (!valid_section(section) ||
        ::lseek(hof_fd, static_cast<off_t>(section) * hof_section_bytes, SEEK_SET) < 0) {
      code = 3;
    } else if (write_fully(hof_fd, bytes, name_bytes) != name_bytes) {
      code = 4;
    } else if (write_fully(hof_fd, bytes + name_bytes, rest_bytes) != rest_bytes) {
      code = 5;
    } else {
      ::fsync(hof_fd);  // the record is the one thing the player must never lose
    }
    unlock_file(hof_fd);
  }
  ring_bell(code);
}

void hof_close() {
  if (hof_fd >= 0) ::close(hof_fd);
  hof_fd = -1;
}
