// Renames without ever replacing what is at `to`. Filesystems without the no-replace rename
// get a hard link and an unlink, which keeps the same guarantee.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "system/private/record_move.h"

int record_move_no_replace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::link(from, to) != 0) return errno;
  ::unlink(from);
  return 0;
}
