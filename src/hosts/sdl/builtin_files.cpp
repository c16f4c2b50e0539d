// On the desktop the pictures are files, in the current folder or the data folder.
#include "system/host.h"

std::span<const uint8_t> host_builtin_file(const char*) { return {}; }
