// The config folder in a web page: a fixed folder of the program's in-memory files, which the
// page fills from the browser's storage before the program starts and copies back as the
// program writes it (web/page.js).
#include "system/config_dir.h"

std::optional<std::string> system_player_config_dir() { return std::string("/config"); }
