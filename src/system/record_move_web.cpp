// In a web page the files are the page's own and no other copy runs beside it, so nothing can
// come between the look and the rename (its libc has no no-replace rename).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "system/private/record_move.h"

int record_move_no_replace(const char* from, const char* to) {
  struct stat existing {};
  if (::lstat(to, &existing) == 0) return EEXIST;
  return ::rename(from, to) == 0 ? 0 : errno;
}
