/*
 * Chooses and makes the player's data folder, for an installed program only. The home comes from
 * the environment or else the account database; a folder that cannot be made is reported, yet its
 * path is still returned.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/data_dir.h"
#include "system/diagnostics.h"
#include "system/private/file_access.h"

namespace {

bool is_absolute(const char* path) { return path != nullptr && path[0] == '/'; }

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The account's home when HOME is unset or unusable (a launcher may start us without it).
const char* account_home() {
  const struct passwd* account = ::getpwuid(::getuid());
  return account != nullptr ? account->pw_dir : nullptr;
}

}  // namespace

bool system_make_folder(const std::string& path, std::string* reason) {
  // Starting at 1 skips the root slash: "/a/b/c" makes "/a" and "/a/b" here and the last part
  // below. Failures here are ignored because the final mkdir shows whether they mattered.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), S_IRWXU);  // what is there already stays as it is
  }
  if (::mkdir(path.c_str(), S_IRWXU) == 0) return true;
  // Saved first, since the stat in is_folder may overwrite errno.
  const int error = errno;
  // A folder that was already there, or a link to one, counts as success.
  if (is_folder(path)) return true;
  if (reason != nullptr) {
    *reason = error == EEXIST ? "not a folder" : std::strerror(error);
    if (error == EACCES) *reason += denied_advice(path);
  }
  return false;
}

std::optional<std::string> system_player_data_dir() {
  if (!system_is_installed(system_executable_dir())) return std::nullopt;
  const char* home = std::getenv("HOME");
  const std::string dir = system_player_data_path(std::getenv("XDG_DATA_HOME"),
                                                  is_absolute(home) ? home : account_home());
  if (dir.empty()) return std::nullopt;
  std::string reason;
  if (!system_make_folder(dir, &reason)) {
    report_problem("cannot make the folder " + dir + " for the hall of fame: " + reason);
  }
  return dir;
}
