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
  // The bytes of the recording so far (the file's, when it is written).
  std::vector<uint8_t> bytes(const ReplayResult& result) const;
  bool make_file();
  void stop(const std::string& what, const std::string& reason);
  void tidy_folder() const;

  bool active_ = false;
  bool failed_ = false;
  std::string folder_;
  std::string stamp_;
  std::string path_;
  RecordFile file_;
  std::vector<uint8_t> written_;  // header and items, as in the file
  uint32_t written_crc_ = 0;
  std::vector<uint8_t> pending_;  // items not yet in the file
};
