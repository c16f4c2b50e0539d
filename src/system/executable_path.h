// Where the running program's file is, as the system tells it ("" when it cannot).
#pragma once
#include <filesystem>

std::filesystem::path platform_executable_path();
