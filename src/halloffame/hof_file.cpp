#include "halloffame/hof_file.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "halloffame/hof_merge.h"
#include "system/diagnostics.h"
#include "system/host.h"
#include "system/path_separator.h"
#include "system/record_file.h"

HallOfFame hof;

namespace {

constexpr int name_bytes = 31;  // last_name on disk
constexpr int entry_bytes = 38;
constexpr size_t path_capacity = 128;
const char* const aside_suffix = ".bad";

const char* const default_names[2] = {"Hallorin - Zombrin", "Hallorin - Boxlore"};

struct HofFileState {
  RecordFile file;
  std::string path;
  // What the file held when this copy last read or wrote it: the merge tells this copy's own
  // changes from other copies' by it. Without a read, the whole table counts as this copy's.
  HallOfFame base{};
  bool have_base = false;
  // The open failed for a reason that passes (a lock held, a stalled or full disk): the next
  // save opens again. A file that is not the game's is refused for the run instead, said once.
  bool open_again = false;
  bool refused = false;
  // A save that failed after its bytes went out: the file may hold them, part of them, or not.
  // The next save looks at what it holds before merging, so no game is counted twice.
  bool unsure = false;
  HallOfFame before_unsure{};                     // what the file held before that save
  uint8_t if_not_landed[hof_section_bytes] = {};  // and with the part that surely went out
  uint64_t landed_writes = 0;
};
HofFileState state;

void ring_bell(int times) {
  for (int i = 0; i < times; ++i) std::fputc(7, stdout);
  if (times > 0) std::fflush(stdout);
}

void report(const std::string& path, const std::string& what) {
  report_problem("hall of fame " + (path.empty() ? std::string("skran.hof") : path) + ": " + what);
}

// The path buffer holds at most 127 characters; a longer path is no path at all. No folder
// (or an empty one) is the current folder.
bool build_path(const char* folder, const char* file_name, std::string& path) {
  path = folder && folder[0] != '\0' ? std::string(folder) + system_path_separator + file_name
                                     : file_name;
  return path.size() < path_capacity;
}

bool valid_section(int section) { return section == 0 || section == 1; }

void put32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}
void put16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}
uint32_t get32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
         static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}
uint16_t get16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | in[1] << 8); }

// The file is read one byte past its right length, so a longer one shows only as longer.
std::string length_text(size_t length) {
  const std::string right = std::to_string(hof_file_bytes) + " bytes";
  if (length > static_cast<size_t>(hof_file_bytes)) return "more than " + right;
  return std::to_string(length) + " bytes instead of " + right;
}

// A link, a FIFO or device, or a file this user may not write is no passing trouble.
bool lasting(const RecordResult& result) {
  return result.error == RecordError::link || result.error == RecordError::not_a_file ||
         result.error == RecordError::denied;
}

const char* consequence(bool lasting) {
  return lasting ? "; games are not kept" : "; tried again at the next save";
}

RecordResult create_empty(const std::string& path, RecordFile& file) {
  const std::vector<uint8_t> zeros(static_cast<size_t>(hof_file_bytes), 0);
  // Whoever may write in the folder may write the table: a folder shared by a group is.
  return record_create(path, zeros.data(), zeros.size(), file, RecordSharing::folder);
}

// Opens the file at path, making it when there is none and moving a file of the wrong length
// aside (never deleting it). On success the file is open and locked and the code is 0; else
// nothing is open, the code names the failing step (1 the open or the lock, 2 the move aside,
// 3 making the new file, 4 writing its bytes) and refused tells whether trying again is of use.
int open_checked(const std::string& path, RecordFile& file, bool& refused) {
  refused = false;
  const auto fail = [&](const RecordResult& result, const std::string& what, int code) {
    refused = lasting(result);
    report(path, what + consequence(refused));
    return code;
  };
  // Another copy may move the file or make a new one at the same moment: look again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    RecordResult result = record_open(path, file);
    if (result.error == RecordError::absent) {
      result = create_empty(path, file);
      if (result.error == RecordError::taken) continue;
      if (!result.ok()) {
        return fail(result, "cannot make it: " + result.reason,
                    result.error == RecordError::unwritten ? 4 : 1);
      }
      record_use_lock_file(file, path);
      if (record_lock(file).ok()) return 0;
      record_close(file);
      continue;
    }
    if (!result.ok()) return fail(result, result.reason, 1);
    record_use_lock_file(file, path);
    result = record_lock(file);
    if (!result.ok()) {
      record_close(file);
      return fail(result, result.reason, 1);
    }
    if (!record_still_at(file, path)) {
      record_close(file);  // also lets go of the lock
      continue;
    }
    std::vector<uint8_t> bytes;
    result = record_read_all(file, static_cast<size_t>(hof_file_bytes) + 1, bytes);
    if (result.ok() && bytes.size() == static_cast<size_t>(hof_file_bytes)) return 0;

    // Kept under the lock while it moves, so that no other copy moves the new file instead.
    const std::string length = result.ok() ? length_text(bytes.size()) : result.reason;
    std::string moved_to;
    const RecordResult moved = record_move_aside(path, aside_suffix, moved_to);
    record_close(file);
    if (!moved.ok()) {
      return fail(moved, length + ", and it cannot be moved aside: " + moved.reason, 2);
    }
    report(path, length + "; kept as " + moved_to + ", a new table is started");
    result = create_empty(path, file);
    if (result.error == RecordError::taken) continue;
    if (!result.ok()) {
      return fail(result, "cannot make a new one: " + result.reason,
                  result.error == RecordError::unwritten ? 4 : 3);
    }
    record_use_lock_file(file, path);
    if (record_lock(file).ok()) return 0;
    record_close(file);
  }
  return fail(RecordResult{RecordError::system, ""}, "it keeps changing while it is opened", 1);
}

// Opens state.file again for a save; on success it is locked.
bool open_again() {
  bool refused = false;
  const bool opened = open_checked(state.path, state.file, refused) == 0;
  state.refused = !opened && refused;
  state.open_again = !opened && !refused;
  return opened;
}

// Reads one section into table; 0, or the bell code of hof_read.
int read_section(int section, HallOfFame& table) {
  std::vector<uint8_t> bytes;
  const RecordResult result =
      record_read_all(state.file, static_cast<size_t>(hof_file_bytes), bytes);
  const size_t at = static_cast<size_t>(section) * hof_section_bytes;
  if (!result.ok() || bytes.size() < at + name_bytes) return 3;
  if (bytes.size() < at + hof_section_bytes) return 4;
  hof_decode_section(bytes.data() + at, table);
  return 0;
}

// After a save that failed past its write: the file still as it was before (whole, or with
// the part that went out) means the save did not land; anything else counts as landed, so a
// game may be lost that way but is never counted twice.
void settle_unsure_save(HallOfFame& on_disk) {
  if (!state.unsure) return;
  state.unsure = false;
  uint8_t now[hof_section_bytes], before[hof_section_bytes];
  hof_encode_section(on_disk, now);
  hof_encode_section(state.before_unsure, before);
  if (std::memcmp(now, before, sizeof now) == 0 ||
      std::memcmp(now, state.if_not_landed, sizeof now) == 0) {
    on_disk = state.before_unsure;
    state.base = state.before_unsure;
  }
}

// The bytes went out and then something failed: from now on this copy counts what it tried
// to save as saved, and the next save looks at the file to see whether it truly was.
void remember_unsure_save(const HallOfFame* on_disk, const HallOfFame& merged,
                          const uint8_t (&bytes)[hof_section_bytes], size_t written) {
  if (on_disk) {
    state.unsure = true;
    state.before_unsure = *on_disk;
    hof_encode_section(*on_disk, state.if_not_landed);
    std::memcpy(state.if_not_landed, bytes, std::min(written, sizeof bytes));
  }
  hof = merged;
  state.base = merged;
  state.have_base = true;
}

// The section's whole table goes into the file in one write followed by fsync, under the
// lock: a reader under the lock sees the old section or the new one, never a mix. A new file
// renamed over the old one would be atomic too, but a copy that holds the old file would then
// lock and write a file no one reads any more, and section 1 would have to be copied.
int write_section(int section, const std::function<void()>& claim) {
  if (!state.file.is_open()) {
    if (!open_again()) return 1;
  } else if (const RecordResult locked = record_lock(state.file); !locked.ok()) {
    report(state.path, locked.reason + "; the record was not saved");
    return 3;
  } else if (!record_still_at(state.file, state.path)) {
    // Replaced or removed while the game ran: the table goes where the name now leads.
    record_close(state.file);
    if (!open_again()) return 1;
  }
  if (state.file.read_only) {
    // Opened again and found to be another account's: said once, its lock let go.
    record_unlock(state.file);
    report(state.path,
           record_read_only_reason(state.file, state.path) + "; the record was not saved");
    return 1;
  }
  if (claim) claim();
  HallOfFame on_disk{};
  HallOfFame merged = hof;
  const bool read = state.have_base && read_section(section, on_disk) == 0;
  if (read) {
    settle_unsure_save(on_disk);
    merged = hof_merge(on_disk, state.base, hof);
  }
  uint8_t bytes[hof_section_bytes];
  hof_encode_section(merged, bytes);
  size_t written = 0;
  RecordResult result = record_write_at(
      state.file, static_cast<int64_t>(section) * hof_section_bytes, bytes, sizeof bytes, written);
  record_unlock(state.file);
  if (result.ok()) result = record_sync(state.file);
  if (!result.ok()) {
    report(state.path, "cannot write the record: " + result.reason);
    if (written > 0) {
      remember_unsure_save(read ? &on_disk : nullptr, merged, bytes, written);
      ++state.landed_writes;
    }
    return written < static_cast<size_t>(name_bytes) ? 4 : 5;
  }
  ++state.landed_writes;
  hof = merged;
  state.base = merged;
  state.have_base = true;
  return 0;
}

}  // namespace

void hof_encode_section(const HallOfFame& table, uint8_t out[hof_section_bytes]) {
  std::memcpy(out, table.last_name, name_bytes);
  put32(out + 31, static_cast<uint32_t>(table.created));
  put32(out + 35, static_cast<uint32_t>(table.games_played));
  put32(out + 39, std::bit_cast<uint32_t>(table.average_score));
  for (int i = 0; i < 10; ++i) {
    uint8_t* e = out + 43 + entry_bytes * i;
    put32(e, static_cast<uint32_t>(table.entries[i].score));
    put16(e + 4, static_cast<uint16_t>(table.entries[i].level));
    std::memcpy(e + 6, table.entries[i].name, sizeof table.entries[i].name);
  }
}

// A name without a terminator inside its field keeps what fits before the field's last byte,
// so nothing later reads past the field.
void hof_decode_section(const uint8_t in[hof_section_bytes], HallOfFame& table) {
  std::memcpy(table.last_name, in, name_bytes);
  table.last_name[name_bytes - 1] = '\0';
  table.created = static_cast<int32_t>(get32(in + 31));
  table.games_played = static_cast<int32_t>(get32(in + 35));
  table.average_score = std::bit_cast<float>(get32(in + 39));
  for (int i = 0; i < 10; ++i) {
    const uint8_t* e = in + 43 + entry_bytes * i;
    HofEntry& entry = table.entries[i];
    entry.score = static_cast<int32_t>(get32(e));
    entry.level = static_cast<int16_t>(get16(e + 4));
    std::memcpy(entry.name, e + 6, sizeof entry.name);
    entry.name[sizeof entry.name - 1] = '\0';
  }
}

void hof_open(const char* folder, const char* file_name) {
  hof_close();  // a second open must not leak the first handle
  int code = 0;
  if (!build_path(folder, file_name, state.path)) {
    report(state.path, "the path is longer than 127 characters; games are not kept");
    state.refused = true;
    code = 1;
  } else {
    bool refused = false;
    code = open_checked(state.path, state.file, refused);
    if (code == 0) record_unlock(state.file);
    state.refused = code != 0 && refused;
    state.open_again = code != 0 && !refused;
    if (code == 0 && state.file.read_only) {
      // Still read and shown; said here once, not at every game.
      report(state.path, record_read_only_reason(state.file, state.path) + "; games are not kept");
      code = 1;
    }
  }
  ring_bell(code);
}

void hof_read(int section) {
  int code = 0;
  if (!state.file.is_open()) {
    report(state.path, "not open; the table starts empty");
    code = 1;
  } else if (!valid_section(section)) {
    code = 2;
  } else if (const RecordResult locked = record_lock(state.file); !locked.ok()) {
    report(state.path, locked.reason + "; the table starts empty");
    code = 2;
  } else {
    code = read_section(section, hof);
    record_unlock(state.file);
    if (code != 0)
      report(state.path,
             "shorter than " + std::to_string(hof_file_bytes) + " bytes; the table starts empty");
  }
  if (code != 0 || hof.created == 0) hof_set_defaults(section);
  state.base = hof;
  state.have_base = true;
  ring_bell(code);
}

void hof_set_defaults(int section) {
  const char* name = default_names[section == 1 ? 1 : 0];
  HofEntry slot{};
  std::strncpy(slot.name, name, sizeof slot.name - 1);
  std::memset(hof.last_name, 0, sizeof hof.last_name);
  std::strncpy(hof.last_name, name, sizeof hof.last_name - 1);
  hof.created = static_cast<int32_t>(host_calendar_seconds());
  hof.games_played = 0;
  hof.average_score = 0.0f;
  for (HofEntry& entry : hof.entries) entry = slot;
}

void hof_write(int section) { hof_write_claiming(section, nullptr); }

uint64_t hof_landed_writes() { return state.landed_writes; }

void hof_write_claiming(int section, const std::function<void()>& claim) {
  int code = 0;
  if (!state.file.is_open() && !state.open_again) {
    // A refused file said why once, when it was opened.
    if (!state.refused) report(state.path, "not open; the record was not saved");
    code = 1;
  } else if (!valid_section(section)) {
    code = 3;
  } else if (!state.file.read_only) {
    code = write_section(section, claim);
  }
  ring_bell(code);
}

void hof_close() {
  record_close(state.file);
  state.have_base = false;
  state.open_again = false;
  state.refused = false;
  state.unsure = false;
}
