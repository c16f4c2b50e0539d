/*
 * Builds the whole line first, so that a single fwrite carries it.
 */
#include "system/diagnostics.h"

#include <cstdio>
#include <string>

void report_problem(std::string_view message) {
  std::string line = "skrandel: ";
  line.append(message);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
