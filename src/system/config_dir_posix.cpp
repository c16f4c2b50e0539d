/*
 * Chooses the folder from the environment, then from the account database, without touching the
 * folder itself. A relative path counts as unset, so the result never depends on the current
 * directory.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "system/config_dir.h"

namespace {

bool is_absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// A launcher may start us without HOME.
const char* account_home() {
  // The entry lies in storage that a later getpwuid may overwrite, so the returned pointer must be
  // used promptly.
  const struct passwd* account = ::getpwuid(::getuid());
  return account != nullptr ? account->pw_dir : nullptr;
}

}  // namespace

std::string system_player_config_path(const char* xdg_config_home, const char* home) {
  if (is_absolute(xdg_config_home)) return std::string(xdg_config_home) + "/skrandel";
  if (is_absolute(home)) return std::string(home) + "/.config/skrandel";
  return "";
}

std::optional<std::string> system_player_config_dir() {
  const char* home = std::getenv("HOME");
  const std::string dir = system_player_config_path(std::getenv("XDG_CONFIG_HOME"),
                                                    is_absolute(home) ? home : account_home());
  if (dir.empty()) return std::nullopt;
  return dir;
}
