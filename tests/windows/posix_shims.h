// The few POSIX calls that the tests use to set up a case (a fresh folder, an environment
// variable), for the Windows build, which includes this ahead of every test source.
#pragma once
#ifdef _WIN32
#include <direct.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// A folder with a name made from the template's trailing XXXXXX; nullptr when none was made.
inline char* mkdtemp(char* name_template) {
  const size_t length = std::strlen(name_template);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::memcpy(name_template + length - 6, "XXXXXX", 6);
    if (_mktemp_s(name_template, length + 1) != 0) return nullptr;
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
