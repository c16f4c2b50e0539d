/*
 * Keeps the queue of unsent games on disk, with one small mark file per game and no state in
 * memory. Marking, unmarking and lookup first turn the path into its saved form, so a caller may
 * pass either name of a replay. Listing walks the folder, takes the player's name from each mark,
 * finds the name the replay has now, and drops a mark whose replay has neither name.
 */
#include "online/waiting_games.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "replay/replay_format.h"
#include "system/record_file.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t max_mark_bytes = 256;
// The replay room's endings: a finished replay, and one the hall of fame has yet to count.
constexpr std::string_view replay_ending = ".skr";
// This ends in replay_ending as well, so a test for ".skr" alone cannot tell the two forms apart.
constexpr std::string_view unsaved_ending = "_unsaved.skr";

// <name>.skr for <name>_unsaved.skr, and the path itself for any other.
std::string saved_name_of(const std::string& path) {
  if (!path.ends_with(unsaved_ending)) return path;
  return path.substr(0, path.size() - unsaved_ending.size()) + std::string(replay_ending);
}

// Expects the saved form: a path already ending in _unsaved.skr would get the ending a second
// time.
std::string unsaved_name_of(const std::string& saved) {
  if (!saved.ends_with(replay_ending)) return saved;
  return saved.substr(0, saved.size() - replay_ending.size()) + std::string(unsaved_ending);
}

// Looks at the entry itself, so a link counts as there even when its target is missing.
bool is_there(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// Closes the record on every way out of the scope, early returns included.
struct OpenRecord {
  RecordFile file;
  ~OpenRecord() { record_close(file); }
};

bool read_small(const std::string& path, size_t max_bytes, std::vector<uint8_t>& bytes,
                std::string& problem) {
  OpenRecord open;
  RecordResult result = record_open(path, open.file);
  // Asking for one byte past the limit lets the next check tell a full file from one too long: a
  // mark of 256 bytes passes, one of 257 does not.
  if (result.ok()) result = record_read_all(open.file, max_bytes + 1, bytes);
  if (result.ok() && bytes.size() > max_bytes) {
    result.error = RecordError::system;
    result.reason = "longer than it can be";
  }
  if (!result.ok()) problem = path + ": " + result.reason;
  return result.ok();
}

std::string name_in(const std::vector<uint8_t>& bytes) {
  std::string name(bytes.begin(), bytes.end());
  const size_t end = name.find('\n');
  if (end != std::string::npos) name.resize(end);
  return name;
}

// is_regular_file looks through links, so a link to a regular file needs the second test.
bool is_mark(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.is_regular_file(error) && !entry.is_symlink(error) &&
         entry.path().filename().string().ends_with(waiting_suffix);
}

}  // namespace

std::string online_waiting_mark_path(const std::string& replay_path) {
  return saved_name_of(replay_path) + waiting_suffix;
}

std::string online_waiting_replay_now(const std::string& replay_path) {
  const std::string saved = saved_name_of(replay_path);
  if (is_there(saved)) return saved;
  const std::string unsaved = unsaved_name_of(saved);
  return is_there(unsaved) ? unsaved : std::string();
}

bool online_mark_waiting(const std::string& replay_path, const std::string& name,
                         std::string& problem) {
  const std::string text = name + "\n";
  const std::string path = online_waiting_mark_path(replay_path);
  OpenRecord made;
  const RecordResult created =
      record_create(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), made.file);
  // A path already taken counts as success, so marking a game again leaves the one mark.
  if (created.ok() || created.error == RecordError::taken) return true;
  problem = path + ": " + created.reason;
  return false;
}

void online_unmark_waiting(const std::string& replay_path) {
  std::error_code error;
  fs::remove(online_waiting_mark_path(replay_path), error);
}

std::vector<WaitingGame> online_waiting_games(const std::string& replays_folder,
                                              std::vector<std::string>& problems) {
  std::vector<WaitingGame> games;
  std::error_code error;
  const fs::file_status folder = fs::symlink_status(replays_folder, error);
  if (!fs::is_directory(folder)) return games;
  for (fs::directory_iterator it(replays_folder, error), end; !error && it != end;
       it.increment(error)) {
    if (!is_mark(*it)) continue;
    const std::string mark = it->path().string();
    WaitingGame waiting;
    // Cutting the suffix gives the saved name, a.skr from a.skr.waiting, even while the replay is
    // still a_unsaved.skr.
    waiting.replay_path = mark.substr(0, mark.size() - std::string(waiting_suffix).size());
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!read_small(mark, max_mark_bytes, bytes, problem)) {
      // An unreadable mark is reported but stays in the folder, so the next listing tries it
      // again.
      problems.push_back(problem);
      continue;
    }
    waiting.name = name_in(bytes);
    const std::string now = online_waiting_replay_now(waiting.replay_path);
    if (now.empty()) {
      problems.push_back(waiting.replay_path + ": gone, so it cannot be sent");
      // Needs its own error code: the loop runs on error, and a failed removal stored there would
      // end the walk early.
      std::error_code gone;
      fs::remove(mark, gone);
      continue;
    }
    waiting.replay_path = now;
    games.push_back(std::move(waiting));
  }
  // Names begin with the date and time, so the oldest sort first.
  std::sort(games.begin(), games.end(), [](const WaitingGame& a, const WaitingGame& b) {
    return a.replay_path < b.replay_path;
  });
  return games;
}

bool online_read_replay_file(const std::string& path, std::vector<uint8_t>& bytes,
                             std::string& problem) {
  return read_small(path, replay_max_bytes, bytes, problem);
}
