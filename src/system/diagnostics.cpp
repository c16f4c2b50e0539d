/*
 * Filters the message before adding the newline, which the filter would otherwise turn into '?'.
 */
#include "system/diagnostics.h"

#include <cstdio>
#include <string>

std::string report_printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // Where char is signed, UTF-8 bytes from 0x80 up would compare below 0x20 without the cast.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return shown;
}

void report_problem(std::string_view message) {
  std::string line = "skrandel: " + report_printable(message);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
