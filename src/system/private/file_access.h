// Who may write what the record file makes, and what would mend a file this account may not
// write: the POSIX side of record_file.
#pragma once
#include <sys/types.h>

#include <string>

// The permission bits a new file (or folder) adds to what its umask gave it, so that whoever
// may write in a folder of folder_mode may write it too.
mode_t shared_mode_bits(mode_t folder_mode, bool is_folder);
// Gives the just-made fd, named path, the group and the write permissions of its folder.
void share_as_folder(int fd, const std::string& path, bool is_folder);

// The folder or file along path that keeps this account out, and what mends it: ": <why>;
// mend it with: <command>", or "" when nothing along the path tells.
std::string denied_advice(const std::string& path);
// Why this account can only read the open file fd, named path, and what mends that.
std::string read_only_text(int fd, const std::string& path);
