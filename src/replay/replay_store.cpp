/*
 * Keeps recordings on disk: writes one as the game is played, and finds files again by their names
 * to continue a game, to count a finished one or to remove the oldest. A ReplayWriter goes through
 * begin, then add and checkpoint, then finish or leave; the first checkpoint makes the file. Each
 * checkpoint writes the pending items and a new trailer over the old trailer, so that the file can
 * be decoded after each one. The length and checksum before the trailer, and the trailer itself,
 * are the state that this rests on, and a taken unfinished file hands the same three to resume.
 */
#include "replay/replay_store.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>

#include "system/diagnostics.h"
#include "system/file_owner.h"
#include "system/path_separator.h"
#include "system/regular_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* extension = ".skr";
// Stands in the name from the file's making until finish renames it, as in
// 2026-12-20_193512-0a1b2c3d_unfinished.skr.
constexpr const char* unfinished = "_unfinished";
// Marks a finished game that is still to be counted; replay_claim_unsaved takes it out of the
// name.
constexpr const char* unsaved = "_unsaved";
constexpr int max_name_tries = 100;
constexpr size_t stamp_length = 17;  // 2026-12-20_193512

std::string joined(const std::string& folder, const std::string& name) {
  return folder + system_path_separator + name;
}

// Drawn from the system's random source: no clock, pid or count tells it beforehand.
std::string random_part() {
  // Static, so the source is set up once. Eight hex digits and the closing zero need 9 of the 16
  // bytes.
  static std::random_device source;
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(source()));
  return text;
}

// The folder itself, never a link to one: made when missing.
bool usable_folder(const std::string& folder, std::string& reason) {
  // symlink_status looks at the link itself, which a plain status would follow. A failed lookup
  // counts as not existing, so it falls through to making the folder, whose own error then gives
  // the reason.
  std::error_code error;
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

bool digits_at(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return false;
  // The cast matters: isdigit is undefined for a negative char, which a byte above 127 can be.
  for (size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// The order of the tests keeps substr from throwing: each digits_at proves that the name reaches
// the next separator's position. Only the shape is checked, so a month of 99 passes.
bool starts_with_stamp(std::string_view name) {
  return digits_at(name, 0, 4) && name.substr(4, 1) == "-" && digits_at(name, 5, 2) &&
         name.substr(7, 1) == "-" && digits_at(name, 8, 2) && name.substr(10, 1) == "_" &&
         digits_at(name, 11, 6);
}

// _L<digits>_S<digits or -digits> somewhere after the stamp.
bool has_figures(std::string_view name) {
  // Each _L is tried in turn, since one that lacks digits or the _S must not hide a later one. In
  // 2026-12-20_193512-0a1b2c3d_L3_S-20.skr the level is 3, the minus is stepped over and the 2 is
  // enough to accept.
  for (size_t at = name.find("_L", stamp_length); at != std::string_view::npos;
       at = name.find("_L", at + 1)) {
    size_t i = at + 2;
    const size_t level_start = i;
    while (digits_at(name, i, 1)) ++i;
    if (i == level_start || name.substr(i, 2) != "_S") continue;
    i += 2;
    if (name.substr(i, 1) == "-") ++i;
    if (digits_at(name, i, 1)) return true;
  }
  return false;
}

// A finished game's name as this program makes them: a stamp, its figures, .skr.
bool finished_replay_name(std::string_view name) {
  // Unfinished and unsaved names are refused here, which keeps tidy_folder from removing a game
  // that can be continued or is still to be counted.
  return name.size() > stamp_length + 4 && name.ends_with(extension) && starts_with_stamp(name) &&
         has_figures(name) && name.find(unfinished) == std::string_view::npos &&
         name.find(unsaved) == std::string_view::npos;
}

// This player's own finished replay, long enough to hold a game: another account's files and
// anything else in the folder are never counted nor removed.
bool own_finished_replay(const fs::directory_entry& entry) {
  // The name is tested before the file is looked at. The least size is 18 + 17 = 35 bytes, a
  // header and a trailer with no items.
  if (!finished_replay_name(entry.path().filename().string())) return false;
  uint64_t size = 0;
  return system_own_regular_file(entry.path().string(), size) &&
         size >= replay_header_bytes + replay_trailer_bytes;
}

bool is_unfinished_replay(const fs::directory_entry& entry) {
  std::error_code error;
  // is_regular_file follows links, so a link to a regular file has to be ruled out by the second
  // test.
  if (!entry.is_regular_file(error) || entry.is_symlink(error)) return false;
  const std::string name = entry.path().filename().string();
  return starts_with_stamp(name) && name.ends_with(std::string(unfinished) + extension);
}

// The file's game, when it is whole, cut short and has turns to continue.
bool read_unfinished(TakenReplay& taken) {
  std::vector<uint8_t> bytes;
  if (!record_read_all(taken.file, replay_max_bytes + 1, bytes).ok()) return false;
  std::string problem;
  if (!replay_decode(bytes.data(), bytes.size(), taken.replay, problem)) return false;
  if (taken.replay.result.end != ReplayEnd::CutShort || taken.replay.result.turns == 0)
    return false;
  // Splits the file where the next checkpoint will write: of 100 bytes, 83 come before the trailer
  // and are covered by the checksum, and the last 17 are kept in case that write fails halfway.
  // The subtraction relies on replay_decode having accepted the file as whole.
  taken.bytes_before_trailer = bytes.size() - replay_trailer_bytes;
  taken.crc_before_trailer = replay_crc(0, bytes.data(), taken.bytes_before_trailer);
  taken.trailer.assign(bytes.end() - static_cast<std::ptrdiff_t>(replay_trailer_bytes),
                       bytes.end());
  return true;
}

// Open, locked at once (a copy playing it holds the lock), still under its name, and a game.
bool take(const std::string& path, TakenReplay& taken) {
  taken.path = path;
  if (!record_open(path, taken.file).ok()) return false;
  // The order matters: the name is checked once the lock is held, because the game's own program
  // may have renamed the file between the opening and the lock, and the bytes are read last so
  // that they are those of the locked file. On success the file stays open and locked for the
  // caller.
  if (!taken.file.read_only && record_lock(taken.file, 0).ok() &&
      record_still_at(taken.file, path) && read_unfinished(taken)) {
    return true;
  }
  record_close(taken.file);
  return false;
}

}  // namespace

std::string replay_folder(const std::optional<std::string>& hof_dir) {
  if (!hof_dir || hof_dir->empty()) return "replays";
  return joined(*hof_dir, "replays");
}

// The date and time are UTC. Rounding down, not toward zero, keeps the time of day positive before
// 1970: -1 gives 1969-12-31_235959. The zero-padded fields make names sort by time.
std::string replay_stamp(int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds moment{std::chrono::seconds(seconds)};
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

std::string replay_file_name(const std::string& stamp, const std::string& random,
                             const std::string& ending) {
  return stamp + "-" + random + ending + extension;
}

// The path must end in the unsaved ending, since its 12 characters are cut off unchecked: a name
// ending in _L3_S120_unsaved.skr becomes one ending in _L3_S120.skr.
UnsavedGame replay_unsaved_game(const std::string& unsaved_path, const ReplayResult& result) {
  const size_t ending = std::string_view(unsaved).size() + std::string_view(extension).size();
  return UnsavedGame{unsaved_path, unsaved_path.substr(0, unsaved_path.size() - ending) + extension,
                     result};
}

// Only games that ended as Over with a score other than 0 are listed. A folder that cannot be read
// gives an empty list, and an error on the way ends the search with what was found so far.
std::vector<UnsavedGame> replay_unsaved_games(const std::string& folder) {
  std::vector<UnsavedGame> games;
  const std::string ending = std::string(unsaved) + extension;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.ends_with(ending) || !starts_with_stamp(name)) continue;
    const std::string path = it->path().string();
    uint64_t size = 0;
    // The size is known before anything is read, so an oversized file is passed over unopened by
    // the read below.
    if (!system_own_regular_file(path, size) || size > replay_max_bytes) continue;
    std::vector<uint8_t> bytes;
    Replay replay;
    std::string problem;
    // A damaged file (its checksum) counts nothing. The file is this account's own, which could
    // as well write the table, so it is not played through.
    if (system_read_regular_file(path, replay_max_bytes, bytes) != FileRead::done ||
        !replay_decode(bytes.data(), bytes.size(), replay, problem) ||
        replay.result.end != ReplayEnd::Over || replay.result.score == 0) {
      continue;
    }
    games.push_back(replay_unsaved_game(path, replay.result));
  }
  return games;
}

// The rename is the claim: when two programs have listed the same file, the second no longer finds
// it under its old name and gets false.
bool replay_claim_unsaved(const UnsavedGame& unsaved_game) {
  return record_rename(unsaved_game.path, unsaved_game.saved_path).ok();
}

// Gives a claimed game its unsaved name back, so that a later replay_unsaved_games lists it again.
bool replay_unclaim(const UnsavedGame& claimed) {
  const RecordResult moved = record_rename(claimed.saved_path, claimed.path);
  if (!moved.ok()) {
    report_problem("replay " + claimed.saved_path + ": cannot rename it: " + moved.reason);
  }
  return moved.ok();
}

std::optional<TakenReplay> replay_take_unfinished(const std::string& folder) {
  std::error_code error;
  std::vector<std::string> found;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (is_unfinished_replay(*it)) found.push_back(it->path().string());
  }
  // Names begin with the date and time: the newest first.
  std::sort(found.rbegin(), found.rend());
  // A file that is locked, damaged or without turns is passed over for the next older one; the
  // first that can be taken is returned still locked.
  for (const std::string& path : found) {
    TakenReplay taken;
    if (take(path, taken)) return taken;
  }
  return std::nullopt;
}

void replay_release_taken(TakenReplay& taken) { record_close(taken.file); }

// A board of the day carries the chosen seed's flag as well, so daily has to be asked first.
std::string replay_kind(const Replay& header) {
  if ((header.flags & replay_flag::daily) != 0) return "_daily";
  if ((header.flags & replay_flag::chosen_seed) != 0) return "_seed" + std::to_string(header.seed);
  return "";
}

// Closes without renaming, so a game that was never finished keeps its unfinished name and its
// last checkpoint.
ReplayWriter::~ReplayWriter() { record_close(file_); }

// Touches no folder yet: the header waits in pending_, and a game that ends before its first
// checkpoint leaves no file behind.
void ReplayWriter::begin(const std::string& folder, const Replay& header) {
  record_close(file_);
  // After stop has set failed_, later games of this writer stay unrecorded as well.
  active_ = !failed_;
  folder_ = folder;
  stamp_ = replay_stamp(header.started_s) + replay_kind(header);
  path_.clear();
  finished_path_.clear();
  written_bytes_ = 0;
  written_crc_ = 0;
  trailer_.clear();
  pending_ = replay_encode_header(header);
}

void ReplayWriter::add(const ReplayItem& item) {
  if (active_) replay_encode_item(item, pending_);
}

// The checksum goes on from the written bytes over the pending ones, so the trailer covers the
// whole file without reading it again.
std::vector<uint8_t> ReplayWriter::tail(const ReplayResult& result) const {
  std::vector<uint8_t> tail = pending_;
  const std::vector<uint8_t> trailer =
      replay_encode_trailer(result, replay_crc(written_crc_, pending_.data(), pending_.size()));
  tail.insert(tail.end(), trailer.begin(), trailer.end());
  return tail;
}

// To be called only once the tail is in the file. The checksum needs the pending bytes before they
// are cleared. The trailer is not counted, because the next checkpoint writes over it.
void ReplayWriter::pending_written() {
  written_crc_ = replay_crc(written_crc_, pending_.data(), pending_.size());
  written_bytes_ += pending_.size();
  pending_.clear();
}

void ReplayWriter::stop(const std::string& what, const std::string& reason) {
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
  // The file starts with an empty result of 0 turns, which read_unfinished refuses; the checkpoint
  // that asked for the file then puts the real trailer over it.
  const std::vector<uint8_t> first = tail(ReplayResult{});
  for (int n = 0; n < max_name_tries; ++n) {
    path_ = joined(folder_, replay_file_name(stamp_, random_part(), unfinished));
    const RecordResult made = record_create(path_, first.data(), first.size(), file_);
    if (made.ok()) {
      // Kept so that undo_partial_write has a trailer to put back if the very next write fails.
      trailer_.assign(first.end() - static_cast<std::ptrdiff_t>(replay_trailer_bytes), first.end());
      // Held while the game is played, so that no other copy offers to continue it.
      record_lock(file_, 0);
      pending_written();
      return true;
    }
    if (made.error == RecordError::unwritten) {
      stop("cannot write it", made.reason.substr(made.reason.find(": ") + 2));
      return false;
    }
    // Only a name already in use, by a file or a link, is worth another draw; other errors would
    // meet the next name too.
    if (made.error != RecordError::taken && made.error != RecordError::link) {
      stop("cannot make it", made.reason);
      return false;
    }
  }
  // Names drawn at random and all taken: this game alone goes unrecorded, the next tries anew.
  report_problem("replay " + path_ + ": cannot make it: every name tried is taken" +
                 "; this game is not recorded");
  active_ = false;
  return false;
}

// The file ends with the trailer of the last whole turn again, so it plays back to that turn.
void ReplayWriter::undo_partial_write() {
  // With 58 bytes before the trailer, the old 17 go back at offset 58 and the file is cut to 75.
  // The cut is made only after the trailer is back, and it removes what the failed write left
  // beyond it.
  size_t written = 0;
  const int64_t trailer_at = static_cast<int64_t>(written_bytes_);
  if (record_write_at(file_, trailer_at, trailer_.data(), trailer_.size(), written).ok()) {
    record_truncate(file_, trailer_at + static_cast<int64_t>(trailer_.size()));
  }
}

// With 58 bytes written and one pending, 18 bytes go to offset 58 and the file grows from 75 to
// 76. A game without new items still gets a fresh trailer.
void ReplayWriter::checkpoint(const ReplayResult& result) {
  if (!active_) return;
  if (!file_.is_open()) {
    if (!make_file()) return;
  }
  const std::vector<uint8_t> bytes = tail(result);
  size_t written = 0;
  const RecordResult put = record_write_at(file_, static_cast<int64_t>(written_bytes_),
                                           bytes.data(), bytes.size(), written);
  if (!put.ok()) {
    // When nothing was written, the old trailer is still in place and needs no repair.
    if (written > 0) undo_partial_write();
    stop("cannot write it", put.reason);
    return;
  }
  // The trailer, the length and the checksum must move on together, or a later undo would put an
  // old trailer at the new offset.
  trailer_.assign(bytes.end() - static_cast<std::ptrdiff_t>(replay_trailer_bytes), bytes.end());
  pending_written();
}

// Level 3 with score 120 gives _L3_S120, and _L3_S120_unsaved when the game is to be counted. Each
// try draws a new random part, and path_ changes only when the rename succeeds.
bool ReplayWriter::rename_finished(const ReplayResult& result, bool to_count) {
  const std::string figures = "_L" + std::to_string(result.level) + "_S" +
                              std::to_string(result.score) + (to_count ? unsaved : "");
  for (int n = 0; n < max_name_tries; ++n) {
    const std::string final_path =
        joined(folder_, replay_file_name(stamp_, random_part(), figures));
    const RecordResult moved = record_rename(path_, final_path);
    if (moved.ok()) {
      path_ = final_path;
      return true;
    }
    if (moved.error != RecordError::taken) {
      report_problem("replay " + path_ + ": cannot rename it: " + moved.reason);
      return false;
    }
  }
  report_problem("replay " + path_ + ": cannot rename it: every name tried is taken");
  return false;
}

void ReplayWriter::finish(const ReplayResult& result, bool to_count) {
  checkpoint(result);
  // The checkpoint may have stopped the recording, in which case there is no file to finish.
  if (!active_) return;
  // Synced before the rename, so that the finished name is not given to data that the system has
  // failed to store.
  if (const RecordResult synced = record_sync(file_); !synced.ok()) {
    stop("cannot write it", synced.reason);
    return;
  }
  record_close(file_);
  active_ = false;
  // Set only after a successful rename; tidy_folder spares this path and counts it among the kept
  // games.
  if (rename_finished(result, to_count)) finished_path_ = path_;
}

// The file keeps its unfinished name and the trailer of its last checkpoint, so
// replay_take_unfinished can offer it again. Items added since then are dropped.
void ReplayWriter::leave() {
  record_close(file_);
  active_ = false;
  pending_.clear();
}

// Goes on with a taken file as if this writer had written it: the next checkpoint starts at the
// old trailer's place.
void ReplayWriter::resume(TakenReplay& taken) {
  record_close(file_);
  active_ = !failed_;
  path_ = taken.path;
  const fs::path name(taken.path);
  folder_ = name.parent_path().string();
  // What comes before its random part; the finished name gets a random part of its own.
  const std::string file_name = name.filename().string();
  // The last hyphen is the one before the random part, since neither that part nor the ending
  // holds one: 2026-12-20_193512_daily-0a1b2c3d_unfinished.skr gives 2026-12-20_193512_daily.
  stamp_ = file_name.substr(0, file_name.rfind('-'));
  finished_path_.clear();
  file_ = taken.file;
  // The open file now belongs to the writer; emptying the caller's copy keeps it from being closed
  // twice.
  taken.file = RecordFile{};
  written_bytes_ = taken.bytes_before_trailer;
  written_crc_ = taken.crc_before_trailer;
  trailer_ = taken.trailer;
  pending_.clear();
}

// Names begin with the date and time, so the oldest sort first.
void ReplayWriter::tidy_folder() const {
  if (folder_.empty()) return;
  std::error_code error;
  std::vector<fs::path> kept;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    // The game just finished is left out of the candidates, so it cannot be removed even if its
    // stamp is the oldest, as a continued game's may be.
    if (it->path().string() != finished_path_ && own_finished_replay(*it)) {
      kept.push_back(it->path());
    }
  }
  // The game just finished is one of the last replays_kept.
  const size_t room = static_cast<size_t>(replays_kept) - (finished_path_.empty() ? 0 : 1);
  if (kept.size() <= room) return;
  std::sort(kept.begin(), kept.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });
  // If replays_kept were 10, a game just finished would leave room for 9, and of 12 others the 3
  // oldest would go. A file that cannot be removed is passed over and is a candidate again next
  // time.
  const size_t extra = kept.size() - room;
  for (size_t i = 0; i < extra; ++i) fs::remove(kept[i], error);
}
