/*
 * Fills the caller's tm through localtime_s, whose zero return means success.
 */
#include <time.h>

#include "system/local_time.h"

bool system_local_time(std::time_t seconds, std::tm* out) {
  return localtime_s(out, &seconds) == 0;
}
