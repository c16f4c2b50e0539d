// The replays folder beside the hall of fame, and the file a game is recorded into as it goes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "replay/replay_format.h"
#include "system/record_file.h"

constexpr int replays_kept = 1000;

// <hof folder>/replays, or replays in the current folder.
std::string replays_folder(const std::optional<std::string>& hof_dir);

// A file name's date and time part: 2026-12-20_193512 (UTC).
std::string replay_stamp(int64_t seconds);

// The file a game goes into: made at the first finished turn as <stamp>_unfinished.skr,
// brought up to date after every turn (one write of the new bytes and the trailer, so a
// program killed at any moment leaves the game up to its last finished turn), and at the
// end renamed <stamp>_L<level>_S<score>.skr. Nothing is replaced and no link is followed;
// the first failure is told on stderr and the game goes on unrecorded.
class ReplayWriter {
 public:
  ~ReplayWriter();
  void begin(const std::string& folder, const Replay& header);
  void add(const ReplayItem& item);
  void checkpoint(const ReplayResult& result);
  void finish(const ReplayResult& result);

 private:
  // What the file lacks: the pending bytes, then the trailer for all before it.
  std::vector<uint8_t> tail(const ReplayResult& result) const;
  // The pending bytes are in the file now.
  void pending_written();
  bool make_file();
  void stop(const std::string& what, const std::string& reason);
  void tidy_folder() const;

  bool active_ = false;
  bool failed_ = false;
  std::string folder_;
  std::string stamp_;
  std::string path_;
  RecordFile file_;
  size_t written_bytes_ = 0;      // header and items in the file, before its trailer
  uint32_t written_crc_ = 0;      // of those bytes
  std::vector<uint8_t> pending_;  // the header and items not yet in the file
};
