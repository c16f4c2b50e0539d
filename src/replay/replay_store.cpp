/*
 * Records a game into a file that can be decoded after each successful checkpoint. begin and add
 * gather bytes in memory; checkpoint writes them over the old trailer and puts a new trailer
 * behind them, making the file the first time; finish writes the last state, renames the file and
 * thins out the folder. The byte count and checksum of what is already written are carried along,
 * so earlier bytes are neither read nor written again. A failure goes through stop, after which
 * later games in the same writer are not recorded either.
 */
#include "replay/replay_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "system/diagnostics.h"
#include "system/path_separator.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* extension = ".skr";
constexpr const char* unfinished = "_unfinished";
// The first try has no number and the later ones run from -2 to -100.
constexpr int max_name_tries = 100;

std::string joined(const std::string& folder, const std::string& name) {
  return folder + system_path_separator + name;
}

// The folder itself, never a link to one: made when missing.
bool usable_folder(const std::string& folder, std::string& reason) {
  std::error_code error;
  // symlink_status looks at the link itself, where status would report the folder behind it. If no
  // status can be had, the checks below all fail and record_make_folder gives the reason.
  const fs::file_status status = fs::symlink_status(folder, error);
  if (fs::is_symlink(status)) {
    reason = "a symbolic link, not a folder";
    return false;
  }
  if (fs::is_directory(status)) return true;
  if (fs::exists(status)) {
    reason = "not a folder";
    return false;
  }
  // Shared as the hall of fame's folder is, so that every player's games are kept; each
  // replay stays its own player's to write.
  const RecordResult made = record_make_folder(folder);
  if (!made.ok()) reason = made.reason;
  return made.ok();
}

bool is_finished_replay(const fs::directory_entry& entry) {
  std::error_code error;
  // is_regular_file follows links, so a link to a file passes it and has to be ruled out
  // separately.
  if (!entry.is_regular_file(error) || entry.is_symlink(error)) return false;
  const std::string name = entry.path().filename().string();
  // Unfinished files end in the same extension; leaving them out keeps tidy_folder from counting
  // or removing a game still being written.
  return name.ends_with(extension) && name.find(unfinished) == std::string::npos;
}

}  // namespace

std::string replays_folder(const std::optional<std::string>& hof_dir) {
  if (!hof_dir || hof_dir->empty()) return "replays";
  return joined(*hof_dir, "replays");
}

std::string replay_stamp(int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds moment{std::chrono::seconds(seconds)};
  // Rounds down to the day, so the time of day is not negative even before 1970: -1 gives
  // 1969-12-31_235959.
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> time{moment - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u_%02d%02d%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

// A game that was not finished keeps its _unfinished name and the trailer of its last checkpoint.
ReplayWriter::~ReplayWriter() { record_close(file_); }

void ReplayWriter::begin(const std::string& folder, const Replay& header) {
  record_close(file_);
  // failed_ is not reset here, so after one failure add, checkpoint and finish do nothing for the
  // games that follow.
  active_ = !failed_;
  folder_ = folder;
  stamp_ = replay_stamp(header.started_s);
  path_.clear();
  written_bytes_ = 0;
  written_crc_ = 0;
  // The header waits in memory; no file exists until the first checkpoint, so a game left before
  // that leaves none behind.
  pending_ = encode_header(header);
}

void ReplayWriter::add(const ReplayItem& item) {
  if (active_) encode_item(item, pending_);
}

std::vector<uint8_t> ReplayWriter::tail(const ReplayResult& result) const {
  std::vector<uint8_t> tail = pending_;
  // Carries on from the checksum of the written bytes, so only the pending ones are gone through,
  // however long the game is.
  const std::vector<uint8_t> trailer =
      encode_trailer(result, replay_crc(written_crc_, pending_.data(), pending_.size()));
  tail.insert(tail.end(), trailer.begin(), trailer.end());
  return tail;
}

void ReplayWriter::pending_written() {
  // The checksum must be taken before the bytes are cleared. The trailer is not counted in
  // written_bytes_, so the next write starts on top of it.
  written_crc_ = replay_crc(written_crc_, pending_.data(), pending_.size());
  written_bytes_ += pending_.size();
  pending_.clear();
}

void ReplayWriter::stop(const std::string& what, const std::string& reason) {
  // Before a name has been tried path_ is empty, and the message uses the name the finished file
  // would start from.
  report_problem("replay " + (path_.empty() ? joined(folder_, stamp_ + extension) : path_) + ": " +
                 what + ": " + reason + "; this game is not recorded");
  record_close(file_);
  active_ = false;
  failed_ = true;  // one line for a run, not one a game
}

bool ReplayWriter::make_file() {
  std::string reason;
  if (!usable_folder(folder_, reason)) {
    stop("the folder", reason);
    return false;
  }
  // The new file starts with the pending bytes and an empty CutShort trailer, so it is whole from
  // its first write; checkpoint then puts the real figures over that trailer.
  const std::vector<uint8_t> first = tail(ReplayResult{});
  for (int n = 0; n < max_name_tries; ++n) {
    const std::string count = n == 0 ? std::string() : "-" + std::to_string(n + 1);
    path_ = joined(folder_, stamp_ + count + unfinished + extension);
    const RecordResult made = record_create(path_, first.data(), first.size(), file_);
    if (made.ok()) {
      pending_written();
      return true;
    }
    if (made.error == RecordError::unwritten) {
      stop("cannot write it", made.reason.substr(made.reason.find(": ") + 2));
      return false;
    }
    // A name that is taken, or is a link, leads to the next number. Other errors would meet the
    // next name too, so they end the search.
    if (made.error != RecordError::taken && made.error != RecordError::link) {
      stop("cannot make it", made.reason);
      return false;
    }
  }
  stop("cannot make it", "every name is taken");
  return false;
}

void ReplayWriter::checkpoint(const ReplayResult& result) {
  if (!active_) return;
  if (!file_.is_open()) {
    if (!make_file()) return;
  }
  const std::vector<uint8_t> bytes = tail(result);
  size_t written = 0;
  // With 19 bytes of header and items the file is 36 long. One more one-byte item writes 18 bytes
  // at offset 19, covering the old trailer and making 37.
  const RecordResult put = record_write_at(file_, static_cast<int64_t>(written_bytes_),
                                           bytes.data(), bytes.size(), written);
  if (!put.ok()) {
    stop("cannot write it", put.reason);
    return;
  }
  pending_written();
}

void ReplayWriter::finish(const ReplayResult& result) {
  checkpoint(result);
  // checkpoint returns nothing; a failure in it shows here as active_ being false.
  if (!active_) return;
  // Synced before the rename, so the finished name is not given to data that has yet to reach the
  // disk.
  if (const RecordResult synced = record_sync(file_); !synced.ok()) {
    stop("cannot write it", synced.reason);
    return;
  }
  record_close(file_);
  active_ = false;
  const std::string figures =
      "_L" + std::to_string(result.level) + "_S" + std::to_string(result.score);
  for (int n = 0; n < max_name_tries; ++n) {
    const std::string count = n == 0 ? std::string() : "-" + std::to_string(n + 1);
    const std::string final_path = joined(folder_, stamp_ + figures + count + extension);
    const RecordResult moved = record_rename(path_, final_path);
    if (moved.ok()) {
      path_ = final_path;
      tidy_folder();
      return;
    }
    // Not passed to stop: the whole game is already in the file under its unfinished name, and
    // later games can still be recorded.
    if (moved.error != RecordError::taken) {
      report_problem("replay " + path_ + ": cannot rename it: " + moved.reason);
      return;
    }
  }
}

// Names begin with the date and time, so the oldest sort first.
void ReplayWriter::tidy_folder() const {
  std::error_code error;
  std::vector<fs::path> kept;
  // An error while listing ends the loop, and the names found so far are dealt with as usual.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    if (is_finished_replay(*it)) kept.push_back(it->path());
  }
  if (kept.size() <= static_cast<size_t>(replays_kept)) return;
  std::sort(kept.begin(), kept.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });
  // With 1003 finished replays the first 3 in name order go. A file that cannot be removed is
  // passed over.
  const size_t extra = kept.size() - static_cast<size_t>(replays_kept);
  for (size_t i = 0; i < extra; ++i) fs::remove(kept[i], error);
}
