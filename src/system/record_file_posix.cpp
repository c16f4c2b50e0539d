// The record file on POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "system/private/file_access.h"
#include "system/private/record_move.h"
#include "system/record_file.h"

namespace {

constexpr int lock_retry_ms = 10;
// Bounds two searches for a free name: record_create's drafts and record_move_aside's targets.
constexpr int max_aside_names = 1000;
constexpr mode_t new_file_mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
constexpr mode_t owner_only_mode = S_IRUSR | S_IWUSR;

int fd_of(const RecordFile& file) { return static_cast<int>(file.handle); }

RecordResult failure(RecordError error, std::string reason) {
  return RecordResult{error, std::move(reason)};
}

// record_open also uses this to decide whether a second, read-only attempt is worthwhile.
bool may_not_write(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Callers also pass a constant, such as EEXIST or ELOOP, to get the matching result where no
// system call has just failed that way.
RecordResult from_errno(int error) {
  switch (error) {
    case ENOENT:
      return failure(RecordError::absent, "no such file or folder");
    case ELOOP:
      return failure(RecordError::link, "a symbolic link, not a file");
    case EISDIR:
      return failure(RecordError::not_a_file, "a folder, not a file");
    case ENXIO:
      return failure(RecordError::not_a_file, "a FIFO or device, not a file");
    case EEXIST:
      return failure(RecordError::taken, "made by another process meanwhile");
    default:
      return failure(may_not_write(error) ? RecordError::denied : RecordError::system,
                     std::strerror(error));
  }
}

// A refusal for want of permission tells what keeps this account out, where it can.
RecordResult from_errno_at(int error, const std::string& path) {
  RecordResult result = from_errno(error);
  // Only EACCES gets the advice; EPERM and EROFS are reported as denied with the system's text
  // alone.
  if (error == EACCES) result.reason += denied_advice(path);
  return result;
}

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  return "not a regular file";
}

// Whoever may write the table may open its lock file, and no one else, not even to read it:
// the table's group, and the write permissions turned into read and write.
void set_lock_file_access(int fd, const struct stat& table) {
  struct stat made {};
  // The group is changed before the mode is widened, so the new group bits are meant for the
  // table's group and not the one the file was made with.
  if (::fstat(fd, &made) == 0 && made.st_gid != table.st_gid) {
    ::fchown(fd, static_cast<uid_t>(-1), table.st_gid);
  }
  // A write bit shifted left by one is the read bit of the same class. A table of mode 0664 gives
  // writers 0220, shifted 0440, and so a lock file of 0660: others, who can only read the table,
  // get nothing.
  const mode_t writers = table.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH);
  ::fchmod(fd, S_IRUSR | S_IWUSR | writers | (writers << 1));
}

// Counts from an arbitrary start and is unaffected by changes to the calendar clock, so
// record_lock's deadline holds when someone sets the time.
uint64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void sleep_ms(int ms) {
  const timespec pause{0, static_cast<long>(ms) * 1000000L};
  nanosleep(&pause, nullptr);
}

// A write may take only part of the bytes, so the loop goes on from where the last one stopped. On
// failure errno tells why, which record_create puts into its reason.
bool write_whole(int fd, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that returns 0 sets no errno; without this the caller would report a stale one.
      if (put == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

// Whatever file held before is closed first, so after a failure it is closed, not still on the old
// file.
RecordResult record_open(const std::string& path, RecordFile& file) {
  record_close(file);
  // O_NONBLOCK: a FIFO must not hold the open until a writer comes.
  constexpr int how = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), O_RDWR | how);
  bool read_only = false;
  if (fd < 0 && may_not_write(errno)) {
    // Another account's file is still worth showing.
    fd = ::open(path.c_str(), O_RDONLY | how);
    read_only = fd >= 0;
  }
  // When both attempts failed, errno is that of the second, read-only one.
  if (fd < 0) return from_errno_at(errno, path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Kept because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return from_errno(error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return failure(RecordError::not_a_file, kind_of(info.st_mode));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.handle = fd;
  file.read_only = read_only;
  return {};
}

std::string record_read_only_reason(const RecordFile& file, const std::string& path) {
  return read_only_text(fd_of(file), path);
}

// The bytes go into a private name first and the finished file is moved into place, so no
// other copy ever sees it empty or half written.
RecordResult record_create(const std::string& path, const uint8_t* bytes, size_t count,
                           RecordFile& file, RecordSharing sharing) {
  record_close(file);
  std::string draft;
  int fd = -1;
  const mode_t mode = sharing == RecordSharing::owner_only ? owner_only_mode : new_file_mode;
  // The process id keeps running copies apart, and the counter steps over drafts already there.
  // For process 4242 and path "scores" the first is "scores.new-4242-0", then "scores.new-4242-1".
  // The draft lies beside the target, since a rename cannot cross file systems.
  for (int n = 0; n < max_aside_names && fd < 0; ++n) {
    draft = path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    fd = ::open(draft.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return from_errno_at(errno, path);
  }
  if (fd < 0) return from_errno(EEXIST);
  // Done on the draft, so the file already has its shared permissions when its final name appears.
  if (sharing == RecordSharing::folder) share_as_folder(fd, draft, false);
  RecordResult result;
  // The sync comes before the move: a full disk may only show up here, and the name must not
  // appear before the bytes are stored.
  if (!write_whole(fd, bytes, count) || ::fsync(fd) != 0) {
    result =
        failure(RecordError::unwritten, std::string("cannot write it: ") + std::strerror(errno));
  } else if (const int error = record_move_no_replace(draft.c_str(), path.c_str()); error != 0) {
    result = from_errno(error);
  }
  // The draft still has its own name in each of these failures, so unlinking it leaves the target,
  // perhaps another process's file, alone.
  if (!result.ok()) {
    ::unlink(draft.c_str());
    ::close(fd);
    return result;
  }
  // The descriptor follows the file through the rename, so it now stands for path without being
  // opened again.
  file.handle = fd;
  return {};
}

RecordResult record_make_folder(const std::string& path) {
  if (::mkdir(path.c_str(), S_IRWXU | S_IRWXG | S_IRWXO) != 0) {
    const int error = errno;
    struct stat info {};
    // Only EEXIST can still turn out well. lstat looks at the name itself, so a link to a folder
    // is seen as a link and refused.
    if (error != EEXIST || ::lstat(path.c_str(), &info) != 0) return from_errno_at(error, path);
    if (S_ISLNK(info.st_mode)) return from_errno(ELOOP);
    if (!S_ISDIR(info.st_mode)) return failure(RecordError::not_a_file, "not a folder");
    return {};
  }
  // The folder is made by now, so failing to open it only leaves it with the permissions the umask
  // gave; the call still succeeds.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    share_as_folder(fd, path, true);
    ::close(fd);
  }
  return {};
}

// Resets every field, so a second call does nothing. Closing the descriptor also gives up a flock
// held through it, unless a duplicate of it is still open.
void record_close(RecordFile& file) {
  if (file.is_open()) ::close(fd_of(file));
  if (file.lock_handle != -1) ::close(static_cast<int>(file.lock_handle));
  file.handle = -1;
  file.lock_handle = -1;
  file.lock_unusable = false;
  file.read_only = false;
}

void record_use_lock_file(RecordFile& file, const std::string& path) {
  // A read-only file keeps the lock on itself, and a second call keeps the lock file already open.
  if (!file.is_open() || file.read_only || file.lock_handle != -1) return;
  struct stat table {};
  if (::fstat(fd_of(file), &table) != 0) return;
  const std::string lock_path = path + ".lock";
  constexpr int how = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // O_EXCL tells whether this call made the lock file: only its maker sets the access, and one
  // that is already there keeps its permissions.
  int fd = ::open(lock_path.c_str(), how | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
  if (fd >= 0) {
    set_lock_file_access(fd, table);
  } else if (errno == EEXIST) {
    fd = ::open(lock_path.c_str(), how);
    struct stat info {};
    // Something other than a regular file under the lock's name counts as unusable, instead of
    // falling back to the table's own lock. Other copies would otherwise be locking different
    // files and not exclude each other.
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
      ::close(fd);
      fd = -1;
    }
    file.lock_unusable = fd < 0;
  }
  // Still -1 when the lock file could not be made, which sends record_lock to the file itself.
  file.lock_handle = fd;
}

RecordResult record_lock(const RecordFile& file, int budget_ms) {
  if (file.lock_unusable) {
    return failure(RecordError::busy, "its lock file cannot be opened for writing");
  }
  const int lock_fd = file.lock_handle != -1 ? static_cast<int>(file.lock_handle) : fd_of(file);
  // A negative budget counts as 0. With 400 ms and pauses of 10 ms, a held lock is tried about 40
  // times at most.
  const uint64_t give_up_ms = monotonic_ms() + static_cast<uint64_t>(std::max(budget_ms, 0));
  for (;;) {
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) return {};
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return from_errno(errno);
    // Checked after the attempt, so even a budget of 0 tries once.
    if (monotonic_ms() >= give_up_ms) {
      return failure(RecordError::busy, "locked by another process");
    }
    sleep_ms(lock_retry_ms);
  }
}

void record_unlock(const RecordFile& file) {
  ::flock(file.lock_handle != -1 ? static_cast<int>(file.lock_handle) : fd_of(file), LOCK_UN);
}

bool record_still_at(const RecordFile& file, const std::string& path) {
  struct stat by_handle {
  }, by_path{};
  // Inode numbers are unique only within one device, so both must match. A path that has become a
  // link does not match, even if it leads to the same file, because lstat describes the link.
  return ::fstat(fd_of(file), &by_handle) == 0 && ::lstat(path.c_str(), &by_path) == 0 &&
         by_handle.st_ino == by_path.st_ino && by_handle.st_dev == by_path.st_dev;
}

RecordResult record_read_all(const RecordFile& file, size_t max_bytes,
                             std::vector<uint8_t>& bytes) {
  // The whole of max_bytes is allocated before reading, so the limit is also the memory this takes
  // for a moment; the end cuts it to what arrived.
  bytes.assign(max_bytes, 0);
  size_t done = 0;
  while (done < max_bytes) {
    const ssize_t got =
        ::pread(fd_of(file), bytes.data() + done, max_bytes - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      // What was read before the error stays in bytes.
      bytes.resize(done);
      return from_errno(error);
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return {};
}

// Only an interrupted call that wrote nothing is repeated. A partial write is not continued but
// fails as system, with written telling the caller how far the range was changed.
RecordResult record_write_at(const RecordFile& file, int64_t offset, const uint8_t* bytes,
                             size_t count, size_t& written) {
  written = 0;
  ssize_t put = -1;
  do {
    put = ::pwrite(fd_of(file), bytes, count, static_cast<off_t>(offset));
  } while (put < 0 && errno == EINTR);
  if (put < 0) return from_errno(errno);
  written = static_cast<size_t>(put);
  if (written < count) {
    return failure(RecordError::system, "only " + std::to_string(written) + " of " +
                                            std::to_string(count) + " bytes written");
  }
  return {};
}

RecordResult record_sync(const RecordFile& file) {
  if (::fsync(fd_of(file)) != 0) return from_errno(errno);
  return {};
}

RecordResult record_truncate(const RecordFile& file, int64_t length) {
  int result = 0;
  do {
    result = ::ftruncate(fd_of(file), static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? RecordResult{} : from_errno(errno);
}

RecordResult record_rename(const std::string& from, const std::string& to) {
  const int error = record_move_no_replace(from.c_str(), to.c_str());
  return error == 0 ? RecordResult{} : from_errno(error);
}

RecordResult record_move_aside(const std::string& path, const std::string& suffix,
                               std::string& moved_to) {
  for (int n = 0; n < max_aside_names; ++n) {
    // With path "scores" and suffix ".bad" the names are "scores.bad", "scores.bad.1" and on to
    // "scores.bad.999".
    moved_to = path + suffix + (n == 0 ? std::string() : "." + std::to_string(n));
    const int error = record_move_no_replace(path.c_str(), moved_to.c_str());
    if (error == 0) return {};
    // Only a taken name is worth another try. The move itself is the test for a free name, so no
    // other process can slip in between a check and the rename.
    if (error != EEXIST) {
      moved_to.clear();
      return from_errno(error);
    }
  }
  moved_to.clear();
  return failure(RecordError::system, "every name to move it aside to is taken");
}
