// The few POSIX calls that the tests use to set up a case (a fresh folder, an environment
// variable), for the Windows build, which includes this ahead of every test source.
#pragma once
#ifdef _WIN32
#include <direct.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

// A folder with a name made from the template's trailing XXXXXX; nullptr when none was made.
// Not _mktemp_s: it offers 26 names a process id, wine hands the same ids out again, and a
// machine that ran the tests often enough has them all taken by folders left behind.
inline char* mkdtemp(char* name_template) {
  static const char characters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  constexpr size_t choices = sizeof characters - 1;
  const size_t length = std::strlen(name_template);
  if (length < 6 || std::strcmp(name_template + length - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  std::random_device seed;
  std::mt19937 pick(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = length - 6; i < length; ++i) name_template[i] = characters[pick() % choices];
    if (_mkdir(name_template) == 0) return name_template;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// The C runtime has no variable set to "": an empty value removes it, as unsetenv does.
inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name)) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }
#endif
