#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "system/data_dir.h"
#include "system/diagnostics.h"
#include "system/private/wide_path_win.h"

bool system_make_folder(const std::string& path, std::string* reason) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (std::filesystem::is_directory(path)) return true;
  if (reason != nullptr) *reason = error ? error.message() : "not a folder";
  return false;
}

bool system_folder_writable(const std::string& folder) {
  const std::string probe = folder + "\\skran.hof.probe-" + std::to_string(GetCurrentProcessId());
  const HANDLE made = CreateFileW(wide_path(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (made == INVALID_HANDLE_VALUE) return false;
  CloseHandle(made);
  return true;
}

std::string system_local_data_path(const char* local_app_data) {
  if (local_app_data == nullptr || !std::filesystem::path(local_app_data).is_absolute()) return "";
  return std::string(local_app_data) + "\\Skrandel";
}

std::optional<std::string> system_hof_folder_for(bool start_folder_writable,
                                                 const char* local_app_data) {
  if (start_folder_writable) return std::nullopt;
  const std::string dir = system_local_data_path(local_app_data);
  if (dir.empty()) return std::nullopt;
  return dir;
}

// The zip keeps the pictures beside the program, never in the installed layout: the hall of
// fame stays in CDTMP or the folder the game was started from, as a player who unpacked it
// expects, unless that folder cannot be written (unpacked into Program Files).
std::optional<std::string> system_player_data_dir() {
  const std::optional<std::string> dir =
      system_hof_folder_for(system_folder_writable("."), std::getenv("LOCALAPPDATA"));
  std::string reason;
  if (dir && !system_make_folder(*dir, &reason)) {
    report_problem("cannot make the folder " + *dir + " for the hall of fame: " + reason);
  }
  return dir;
}
