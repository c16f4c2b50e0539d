// What joins a folder and a file name into a path on this system. A '/' on Windows would
// mostly work too, but the path is shown to the player in reports, as the system writes it.
#pragma once

#ifdef _WIN32
constexpr char system_path_separator = '\\';
#else
constexpr char system_path_separator = '/';
#endif
