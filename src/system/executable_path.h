// Where the running program's file is, as the system tells it ("" when it cannot).
#pragma once
#include <filesystem>

std::filesystem::path system_executable_path();
