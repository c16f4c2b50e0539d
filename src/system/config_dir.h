// Where the player's settings and keys are kept.
#pragma once
#include <optional>
#include <string>

// $XDG_CONFIG_HOME/skrandel (~/.config/skrandel when unset), %APPDATA%\Skrandel on Windows,
// /config in a web page (kept in the browser's storage by the page); none when the system
// names no such place. Not made here: the file that is written makes it.
std::optional<std::string> system_player_config_dir();
// $XDG_CONFIG_HOME/skrandel when that is an absolute path, else <home>/.config/skrandel; ""
// when home is no absolute path either. (Not in a web page.)
std::string system_player_config_path(const char* xdg_config_home, const char* home);
