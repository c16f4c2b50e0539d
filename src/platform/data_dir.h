// Where the program's pictures live when they are not in the current directory.
#pragma once
#include <string>

// The folder of the running executable when it holds arrows.pcx or icons.pcx (a build),
// else the installed data folder beside it (<exe dir>/../share/skrandel), else "".
std::string platform_find_data_dir();
