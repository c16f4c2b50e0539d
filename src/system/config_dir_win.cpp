#include <cstdlib>
#include <filesystem>
#include <string>

#include "system/config_dir.h"

// XDG_CONFIG_HOME means nothing on Windows: the roaming application data holds the settings.
std::string system_player_config_path(const char* app_data, const char*) {
  if (app_data == nullptr || !std::filesystem::path(app_data).is_absolute()) return "";
  return std::string(app_data) + "\\Skrandel";
}

std::optional<std::string> system_player_config_dir() {
  const std::string dir = system_player_config_path(std::getenv("APPDATA"), nullptr);
  if (dir.empty()) return std::nullopt;
  return dir;
}
