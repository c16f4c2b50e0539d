// Whose a file is: in a folder shared with other accounts, only this account's own files are
// its to tidy or to take up.
#pragma once
#include <cstdint>
#include <string>

// True when path names a regular file (never through a link) that belongs to this account;
// size is then its length in bytes.
bool system_own_regular_file(const std::string& path, uint64_t& size);
