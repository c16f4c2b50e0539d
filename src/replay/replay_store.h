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
std::string replay_folder(const std::optional<std::string>& hof_dir);

// A file name's date and time part: 2026-12-20_193512 (UTC).
std::string replay_stamp(int64_t seconds);
// What follows it for a game of a chosen board: _daily, or _seed and the seed; else nothing.
std::string replay_kind(const Replay& header);

// A replay's file name: <stamp>-<random part><ending>.skr, the ending being _unfinished or
// _L<level>_S<score>. The random part keeps the names of the coming seconds unguessable.
std::string replay_file_name(const std::string& stamp, const std::string& random_part,
                             const std::string& ending);

// A finished game that counts in the hall of fame is finished as <name>_unsaved.skr: the file is
// the game until a copy of the program claims it, under the table's lock, by renaming it to
// <name>.skr and counting it. A rename succeeds once, so the game is counted once, by this
// run or, if the table's lock kept it out, by a later start.
struct UnsavedGame {
  std::string path;        // the _unsaved file
  std::string saved_path;  // its name once counted
  ReplayResult result;
};
UnsavedGame replay_unsaved_game(const std::string& unsaved_path, const ReplayResult& result);
// This player's own whole _unsaved replays in folder, of a game over that scored, each with what
// it records.
std::vector<UnsavedGame> replay_unsaved_games(const std::string& folder);
// Takes the game up: renamed to its saved name, never over another file. Of two copies that
// try at once, one alone succeeds.
bool replay_claim_unsaved(const UnsavedGame& game);
// Gives a claimed game back, its count never written: renamed to its _unsaved name again.
bool replay_unclaim(const UnsavedGame& game);

// A game left unfinished (<name>_unfinished.skr, cut short: left or killed) that no other copy
// holds, taken by this one: its file stays open and locked, so no other copy takes it meanwhile.
struct TakenReplay {
  std::string path;
  RecordFile file;
  Replay replay;
  size_t bytes_before_trailer = 0;
  uint32_t crc_before_trailer = 0;
  std::vector<uint8_t> trailer;  // the one the file ends with
};
// The newest such game with turns played, in the folder; none when there is none (a damaged
// file, or one another copy is playing, is passed over and left as it is).
std::optional<TakenReplay> replay_take_unfinished(const std::string& folder);
// Gives a taken game back untouched, for a later start to offer again.
void replay_release_taken(TakenReplay& taken);

// The file a game goes into: made at the first finished turn as <stamp>-<random>_unfinished.skr,
// brought up to date after every turn (one write of the new bytes and the trailer, so a
// program killed at any moment leaves the game up to its last finished turn; a write that
// fails or stops short is undone back to the turn before), and at the end renamed
// <stamp>-<random>_L<level>_S<score>.skr (a chosen board's kind follows
// the stamp: _daily, _seed4321). Nothing is replaced and no link is followed; a name
// someone else took is tried again under another random part. The first failure is told on
// stderr and the game goes on unrecorded.
class ReplayWriter {
 public:
  ~ReplayWriter();
  void begin(const std::string& folder, const Replay& header);
  void add(const ReplayItem& item);
  void checkpoint(const ReplayResult& result);
  // to_count: a game the hall of fame is to count, finished under its _unsaved name.
  void finish(const ReplayResult& result, bool to_count = false);
  // The file of the game finished last; empty when it was not recorded.
  const std::string& finished_path() const { return finished_path_; }
  // Removes this player's oldest finished replays beyond the last replays_kept, never the one
  // just finished; done after the game's save, since a crowded folder takes time to read.
  void tidy_folder() const;
  // The game was left: the file keeps it up to its last checkpoint, cut short, under its
  // unfinished name, for a later start to continue.
  void leave();
  // Goes on recording into a taken game's file, after its last command.
  void resume(TakenReplay& taken);

 private:
  // What the file lacks: the pending bytes, then the trailer for all before it.
  std::vector<uint8_t> tail(const ReplayResult& result) const;
  // The pending bytes are in the file now.
  void pending_written();
  bool make_file();
  bool rename_finished(const ReplayResult& result, bool to_count);
  void undo_partial_write();
  void stop(const std::string& what, const std::string& reason);

  bool active_ = false;
  bool failed_ = false;
  std::string folder_;
  std::string stamp_;
  std::string path_;
  std::string finished_path_;
  RecordFile file_;
  size_t written_bytes_ = 0;      // header and items in the file, before its trailer
  uint32_t written_crc_ = 0;      // of those bytes
  std::vector<uint8_t> trailer_;  // the trailer the file ends with
  std::vector<uint8_t> pending_;  // the header and items not yet in the file
};
