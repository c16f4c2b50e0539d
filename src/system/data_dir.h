// Where the program's pictures live when they are not in the current directory, and where an
// installed program keeps the player's files.
#pragma once
#include <optional>
#include <string>

// The folder of the running executable when it holds arrows.pcx or icons.pcx (a build),
// else the installed data folder beside it (<exe dir>/../share/skrandel), else "".
std::string system_find_data_dir();

// The folder for the hall of fame when CDTMP names none. An installed program keeps it in the
// player's data folder, made when missing; a build, or a program found in neither layout, has
// none: the current folder, as always.
std::optional<std::string> system_player_data_dir();

// The folder of the running executable ("" when the system cannot tell).
std::string system_executable_dir();

// --- the parts of that choice, for tests ---------------------------------------------------
// True when exe_dir is an installed bin folder: no pictures beside it, but in ../share/skrandel.
bool system_is_installed(const std::string& exe_dir);
// $XDG_DATA_HOME/skrandel when that is an absolute path, else <home>/.local/share/skrandel;
// "" when home is no absolute path either.
std::string system_player_data_path(const char* xdg_data_home, const char* home);
// Makes the folder and any missing parents (new ones private to the player). False with the
// reason when it is not a folder afterwards.
bool system_make_folder(const std::string& path, std::string* reason);

// --- Windows: where the folder the game was started from cannot be written ------------------
// A file can be made in the folder.
bool system_folder_writable(const std::string& folder);
// <local_app_data>\Skrandel, "" when local_app_data is no absolute path.
std::string system_local_data_path(const char* local_app_data);
// The hall of fame's folder when CDTMP names none: none (the start folder) while that can be
// written, else the player's local application data folder (when known).
std::optional<std::string> system_hof_folder_for(bool start_folder_writable,
                                                 const char* local_app_data);
