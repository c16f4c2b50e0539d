// The player's small text files in the config folder: read by lines, written whole.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of "name = value", as the files write it; blank lines and lines that start with #
// are none.
struct ConfigLine {
  int number = 0;  // from 1
  std::string name;
  std::string value;
};
// False, with the problem naming the line, at a line that is not "name = value".
bool config_file_lines(std::string_view text, std::vector<ConfigLine>& lines, std::string& problem);

// <config folder>/<name>, none when the system names no config folder.
std::optional<std::string> config_file_path(const char* name);
// The file's text; none when it is not there (or cannot be read).
std::optional<std::string> config_file_read(const std::string& path);
// Writes the whole text beside the file and puts it in its place, making the folder when
// missing; a failure is told in one line on stderr.
void config_file_write(const std::string& path, const std::string& text);
