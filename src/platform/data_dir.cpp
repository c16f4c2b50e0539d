/*
 * Works out, from where the running executable lies, which folder the pictures are read from and
 * whether the player's own files belong in a separate folder. Both answers rest on one test,
 * whether a known picture is readable in a folder. A copy with pictures beside its executable gets
 * no player folder; an installed one gets a folder under the user's data home, made on request. An
 * empty string or nullopt means that no folder was found.
 */
#include "platform/data_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/diagnostics.h"

#ifndef SKRANDEL_DATA_SUBDIR
#define SKRANDEL_DATA_SUBDIR "share/skrandel"
#endif

namespace {

bool holds_pictures(const std::string& dir) {
  for (const char* name : {"arrows.pcx", "icons.pcx"}) {
    if (access((dir + "/" + name).c_str(), R_OK) == 0) return true;
  }
  return false;
}

bool is_absolute(const char* path) { return path != nullptr && path[0] == '/'; }

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The account's home when HOME is unset or unusable (a launcher may start us without it).
const char* account_home() {
  // The record belongs to the C library and a later lookup may overwrite it, so the caller copies
  // the path at once.
  const struct passwd* account = ::getpwuid(::getuid());
  return account != nullptr ? account->pw_dir : nullptr;
}

std::string executable_dir() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  // readlink adds no terminator, so the string is built from the returned length.
  const std::string exe(path, static_cast<size_t>(length));
  const size_t slash = exe.rfind('/');
  // An executable directly under the root keeps its slash: "/skrandel" gives "/", not an empty
  // string.
  return slash == std::string::npos ? "" : exe.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::string platform_find_data_dir() {
  const std::string dir = executable_dir();
  if (dir.empty()) return "";
  if (holds_pictures(dir)) return dir;
  const std::string installed = dir + "/../" SKRANDEL_DATA_SUBDIR;
  if (holds_pictures(installed)) return installed;
  return "";
}

bool platform_is_installed(const std::string& exe_dir) {
  return !exe_dir.empty() && !holds_pictures(exe_dir) &&
         holds_pictures(exe_dir + "/../" SKRANDEL_DATA_SUBDIR);
}

std::string platform_player_data_path(const char* xdg_data_home, const char* home) {
  // A relative value is passed over, since its meaning would change with the current directory.
  if (is_absolute(xdg_data_home)) return std::string(xdg_data_home) + "/skrandel";
  if (is_absolute(home)) return std::string(home) + "/.local/share/skrandel";
  return "";
}

bool platform_make_folder(const std::string& path, std::string* reason) {
  // Starting at 1 skips the root's slash: "/a/b/c" makes "/a", then "/a/b", and leaves "/a/b/c" to
  // the call below, whose result decides.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), S_IRWXU);  // what is there already stays as it is
  }
  if (::mkdir(path.c_str(), S_IRWXU) == 0) return true;
  // Saved now because the stat in is_folder may overwrite errno.
  const int error = errno;
  if (is_folder(path)) return true;
  if (reason != nullptr) *reason = error == EEXIST ? "not a folder" : std::strerror(error);
  return false;
}

std::optional<std::string> platform_player_data_dir() {
  if (!platform_is_installed(executable_dir())) return std::nullopt;
  const char* home = std::getenv("HOME");
  const std::string dir = platform_player_data_path(std::getenv("XDG_DATA_HOME"),
                                                    is_absolute(home) ? home : account_home());
  if (dir.empty()) return std::nullopt;
  std::string reason;
  if (!platform_make_folder(dir, &reason)) {
    report_problem("cannot make the folder " + dir + " for the hall of fame: " + reason);
  }
  // The path is returned even when the folder could not be made; the problem has only been
  // reported.
  return dir;
}
