// A small record file that several copies of the program share, in a folder that other people
// may be able to write to. Nothing here follows a link, waits on a FIFO or waits long for a
// lock, and every failure comes back with a reason a person can read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class RecordError {
  none,
  absent,      // nothing by that name
  link,        // a symbolic link: never followed
  not_a_file,  // a folder, a FIFO, a device...
  busy,        // another process holds the lock
  denied,      // this user may not write it, or not make it there
  taken,       // the name was made by someone else meanwhile
  unwritten,   // made, but its bytes could not all be written (a full disk): removed again
  system,      // anything else: see the reason
};

struct RecordResult {
  RecordError error = RecordError::none;
  std::string reason;  // empty when all went well
  bool ok() const { return error == RecordError::none; }
};

// An open file; the handle means nothing outside record_file_posix.cpp and record_file_win.cpp.
struct RecordFile {
  intptr_t handle = -1;
  bool read_only = false;  // this account may read the file but not write it
  // The lock's own file (record_use_lock_file), or none: the lock is then the file's own.
  intptr_t lock_handle = -1;
  bool lock_unusable = false;  // a lock file is there, but this account cannot take it
  bool is_open() const { return handle != -1; }
};

// Opens an existing file for reading and writing, or for reading alone (read_only) when this
// account may not write it. Accepts a regular file only, as the opened handle says, so nothing
// can be swapped in between a check and the open. A file this account may not open tells in
// its reason what would mend that, where that can be told.
RecordResult record_open(const std::string& path, RecordFile& file);
// Why a read_only file cannot be written, and what would mend that: for a person to read.
std::string record_read_only_reason(const RecordFile& file, const std::string& path);

enum class RecordSharing {
  owner,       // made as any new file of this account's is (its umask decides)
  folder,      // writable by whoever may write in the folder it is made in: the group of a
               // group-writable or setgid folder, everyone in a world-writable one
  owner_only,  // read and written by this account alone (0600), whatever the umask allows
};
// Makes a new file that holds exactly these bytes from the moment its name appears. Fails with
// taken when the name exists; a full disk fails here, and nothing is left behind.
RecordResult record_create(const std::string& path, const uint8_t* bytes, size_t count,
                           RecordFile& file, RecordSharing sharing = RecordSharing::owner);
// Makes a folder that, like a file made with RecordSharing::folder, is shared as the folder it
// is made in is (a world-writable one gets the sticky bit too). A folder already there is kept
// as it is; anything else by that name fails (not_a_file, link).
RecordResult record_make_folder(const std::string& path);
void record_close(RecordFile& file);

// From now on the file's lock is taken on <path>.lock, made when missing, which only those who
// may write the file may open: on POSIX systems anyone who may read a file may lock it, and a
// reader holding the file's own lock would keep every writer out for as long as it likes. A
// lock file that cannot be made (a folder this account may not write) leaves the lock on the
// file itself; one that is there but cannot be opened for writing makes every lock busy.
// Windows keeps the lock on the file itself.
void record_use_lock_file(RecordFile& file, const std::string& path);

// An exclusive lock between processes, tried for a short bounded time (record_lock_budget_ms;
// 0 tries once).
constexpr int record_lock_budget_ms = 400;
RecordResult record_lock(const RecordFile& file, int budget_ms = record_lock_budget_ms);
void record_unlock(const RecordFile& file);

// True while the path still names the file behind the handle (no one renamed or replaced it).
bool record_still_at(const RecordFile& file, const std::string& path);

// Reads from the start, at most max_bytes; a shorter result means the file is shorter.
RecordResult record_read_all(const RecordFile& file, size_t max_bytes, std::vector<uint8_t>& bytes);
// Writes the range in one call; written tells how much of it arrived.
RecordResult record_write_at(const RecordFile& file, int64_t offset, const uint8_t* bytes,
                             size_t count, size_t& written);
RecordResult record_sync(const RecordFile& file);
// Cuts the file to length bytes.
RecordResult record_truncate(const RecordFile& file, int64_t length);

// Renames from to to, never replacing what is at to (then: taken).
RecordResult record_rename(const std::string& from, const std::string& to);

// Renames path to path + suffix, or path + suffix + ".1", ".2"... when that name is taken;
// never replaces anything. moved_to tells the name it now has.
RecordResult record_move_aside(const std::string& path, const std::string& suffix,
                               std::string& moved_to);
