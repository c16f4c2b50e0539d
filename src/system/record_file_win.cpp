// The record file on Windows: handles from CreateFileW, so the bytes are never translated
// (no text mode), a link or junction is opened as itself and refused, and the lock is
// LockFileEx's, which other copies' reads and writes respect.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "system/private/wide_path_win.h"
#include "system/record_file.h"

namespace {

// record_lock sleeps this long between tries and looks at its deadline after each failed one, so a
// wait can run past its budget by about one pause.
constexpr int lock_retry_ms = 10;
// Bounds both searches for a free numbered name, the drafts of record_create and the targets of
// record_move_aside: the numbers run from 0 to 999.
constexpr int max_aside_names = 1000;
// Other copies may read, write, and rename the file aside while this one holds it open.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// RecordFile keeps the handle as an integer; the -1 that record_close stores there is
// INVALID_HANDLE_VALUE's own value.
HANDLE handle_of(const RecordFile& file) { return reinterpret_cast<HANDLE>(file.handle); }

RecordResult failure(RecordError error, std::string reason) {
  return RecordResult{error, std::move(reason)};
}

// The trailing line break, full stop and spaces are cut so that the text can stand inside a longer
// message. An error the system has no text for is given by its number instead.
std::string system_text(DWORD error) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the function wants the address of the pointer, hence the cast, and the
  // buffer it makes must go back through LocalFree. IGNORE_INSERTS is needed because no arguments
  // are passed for placeholders in the message.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length > 0 && text ? std::string(text, length) : std::string();
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason.empty() ? "system error " + std::to_string(error) : reason;
}

RecordResult from_error(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return failure(RecordError::absent, "no such file or folder");
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return failure(RecordError::taken, "made by another process meanwhile");
    // A named pipe with no free instance fails in the open itself, so check_regular never gets a
    // handle to look at.
    case ERROR_PIPE_BUSY:
      return failure(RecordError::not_a_file, "a pipe, not a file");
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return failure(RecordError::denied, system_text(error));
    default:
      return failure(RecordError::system, system_text(error));
  }
}

// What a name that would not open as a file is instead, when it is something else.
RecordResult refused_open(const std::wstring& path, DWORD error) {
  // The open's error comes in as a parameter because this call may change the thread's last error.
  // It describes a link itself, not its target. A folder opened without backup semantics fails as
  // access denied, so without this look it would be reported as a matter of permissions.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      return failure(RecordError::link, "a symbolic link, not a file");
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      return failure(RecordError::not_a_file, "a folder, not a file");
    }
  }
  return from_error(error);
}

// Checked on the handle, so that nothing can be swapped in between a check and the open.
RecordResult check_regular(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) {
    return failure(RecordError::not_a_file, "a pipe or device, not a file");
  }
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info)) {
    return from_error(GetLastError());
  }
  // This sees a link only because record_open passes FILE_FLAG_OPEN_REPARSE_POINT; otherwise the
  // handle would be the target's and the link would go unnoticed.
  if (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return failure(RecordError::link, "a symbolic link, not a file");
  }
  if (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return failure(RecordError::not_a_file, "a folder, not a file");
  }
  return {};
}

// WriteFile counts in a DWORD, so a large buffer goes in pieces of at most 1 GiB: 2.5 GiB is asked
// for as 1, 1 and 0.5 when each piece is written whole. On false the reason is left in
// GetLastError for the caller.
bool write_whole(HANDLE file, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!WriteFile(file, bytes + done, want, &put, nullptr)) return false;
    // A write that succeeds with no bytes would repeat for good; it is ended as a full disk so
    // that the caller has an error to report.
    if (put == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    done += put;
  }
  return true;
}

// Splits a 64-bit offset into the two halves the API takes: 0x100000005 gives Offset 5 and
// OffsetHigh 1. Reads and writes given this structure start there, wherever the handle's file
// pointer stands.
OVERLAPPED at_offset(int64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return where;
}

// wine tells a volume serial of 0 for a handle whose file was renamed since it was opened:
// that counts as the same volume.
bool same_file(const BY_HANDLE_FILE_INFORMATION& by_handle,
               const BY_HANDLE_FILE_INFORMATION& by_path) {
  const bool same_volume = by_handle.dwVolumeSerialNumber == by_path.dwVolumeSerialNumber ||
                           by_handle.dwVolumeSerialNumber == 0;
  // The index identifies a file only within its volume, so it counts just together with the volume
  // test, and both halves must agree.
  return same_volume && by_handle.nFileIndexHigh == by_path.nFileIndexHigh &&
         by_handle.nFileIndexLow == by_path.nFileIndexLow;
}

// MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces what is at `to`, and moves a
// link itself rather than what it points to.
DWORD move_no_replace(const std::string& from, const std::string& to) {
  // Returns 0 for success, else the system error. Without MOVEFILE_COPY_ALLOWED a move to another
  // volume fails rather than turning into a copy and a delete.
  return MoveFileExW(wide_path(from).c_str(), wide_path(to).c_str(), 0) ? 0 : GetLastError();
}

}  // namespace

RecordResult record_open(const std::string& path, RecordFile& file) {
  // Whatever file held is given up first, so each failure below leaves it closed.
  record_close(file);
  const std::wstring wide = wide_path(path);
  if (wide.empty()) return failure(RecordError::system, "the path is not valid UTF-8");
  HANDLE opened = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  bool read_only = false;
  if (opened == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    // Another account's file, or one marked read-only, is still worth showing.
    opened = CreateFileW(wide.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    read_only = opened != INVALID_HANDLE_VALUE;
    // When the retry fails too, refused_open is told of the first refusal, whatever error the
    // retry itself ended with.
    if (!read_only) SetLastError(ERROR_ACCESS_DENIED);
  }
  if (opened == INVALID_HANDLE_VALUE) return refused_open(wide, GetLastError());
  // Until the handle is stored in file it belongs to this function, so a refusal has to close it
  // here.
  if (RecordResult regular = check_regular(opened); !regular.ok()) {
    CloseHandle(opened);
    return regular;
  }
  file.handle = reinterpret_cast<intptr_t>(opened);
  file.read_only = read_only;
  return {};
}

// Tells the two causes apart by the attribute on the open handle; if that query fails, the answer
// is the one about the account's permissions.
std::string record_read_only_reason(const RecordFile& file, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle_of(file), &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    return "it is marked read-only; mend it with: attrib -r \"" + path + "\"";
  }
  return "this account may only read it; its owner can let others change it (the file's "
         "Properties, Security: Modify for Users)";
}

// The bytes go into a private name first and the finished file is moved into place, so no
// other copy ever sees it empty or half written.
// No security descriptor is given: the new file takes the folder's inheritable permissions,
// so a folder shared by several accounts shares its files too, whatever the sharing asked.
RecordResult record_create(const std::string& path, const uint8_t* bytes, size_t count,
                           RecordFile& file, RecordSharing) {
  record_close(file);
  std::string draft;
  HANDLE made = INVALID_HANDLE_VALUE;
  // Only a taken name moves on to the next number; other errors end the search at once. The
  // process id keeps running copies apart, and the number steps over leftovers: for "a.dat" in
  // process 412 the first draft is "a.dat.new-412-0".
  for (int n = 0; n < max_aside_names && made == INVALID_HANDLE_VALUE; ++n) {
    draft = path + ".new-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
    // CREATE_NEW fails on any existing name, a link included: nothing is followed.
    made = CreateFileW(wide_path(draft).c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return from_error(GetLastError());
    }
  }
  if (made == INVALID_HANDLE_VALUE) return from_error(ERROR_FILE_EXISTS);
  RecordResult result;
  // The flush comes before the move, so the final name is not given to contents still waiting in
  // the cache.
  if (!write_whole(made, bytes, count) || !FlushFileBuffers(made)) {
    result = failure(RecordError::unwritten, "cannot write it: " + system_text(GetLastError()));
  } else if (const DWORD error = move_no_replace(draft, path); error != 0) {
    result = from_error(error);
  }
  if (!result.ok()) {
    CloseHandle(made);
    // On both failure paths the file still bears its draft name, so this delete does not touch
    // what is at path.
    DeleteFileW(wide_path(draft).c_str());
    return result;
  }
  file.handle = reinterpret_cast<intptr_t>(made);
  return {};
}

// A folder that already exists counts as success; a link or a file by that name does not, and each
// gets its own error.
RecordResult record_make_folder(const std::string& path) {
  const std::wstring wide = wide_path(path);
  if (wide.empty()) return failure(RecordError::system, "the path is not valid UTF-8");
  if (CreateDirectoryW(wide.c_str(), nullptr)) return {};
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS) return from_error(error);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return from_error(GetLastError());
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return failure(RecordError::link, "a symbolic link, not a folder");
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return failure(RecordError::not_a_file, "not a folder");
  }
  return {};
}

// Leaves the state that record_open and record_create start from, and that they leave behind when
// they fail.
void record_close(RecordFile& file) {
  if (file.is_open()) CloseHandle(handle_of(file));  // also gives up the lock
  file.handle = -1;
  file.read_only = false;
}

RecordResult record_lock(const RecordFile& file, int budget_ms) {
  // A budget of zero or less still gives one try, since the deadline is checked after the attempt.
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(budget_ms, 0));
  for (;;) {
    OVERLAPPED whole = at_offset(0);
    // Failing at once instead of waiting in the system keeps the wait within reach of the
    // deadline. The range starts at 0 and has the greatest length, so bytes added to the file
    // later are covered too.
    if (LockFileEx(handle_of(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   MAXDWORD, MAXDWORD, &whole)) {
      return {};
    }
    const DWORD error = GetLastError();
    // Only a lock held elsewhere is worth another try; other errors would not pass by waiting.
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return from_error(error);
    if (std::chrono::steady_clock::now() >= give_up) {
      return failure(RecordError::busy, "locked by another process");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(lock_retry_ms));
  }
}

void record_unlock(const RecordFile& file) {
  OVERLAPPED whole = at_offset(0);
  // The range must be exactly the one record_lock took, as Windows does not release part of a
  // locked range.
  UnlockFileEx(handle_of(file), 0, MAXDWORD, MAXDWORD, &whole);
}

// Compares the open file with whatever path names now. If the record was moved aside and a new one
// made at path, the indexes differ and the answer is false; a missing name or a failed query is
// false as well.
bool record_still_at(const RecordFile& file, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION by_handle{}, by_path{};
  if (!GetFileInformationByHandle(handle_of(file), &by_handle)) return false;
  // No access asked: this open neither meets the lock nor disturbs another copy.
  HANDLE named = CreateFileW(wide_path(path).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = GetFileInformationByHandle(named, &by_path) && same_file(by_handle, by_path);
  CloseHandle(named);
  return same;
}

// Reads from offset 0 and stops at max_bytes, so a longer file yields its first max_bytes and
// still succeeds. The buffer takes its full size up front, then shrinks to what was read; after an
// error it keeps the bytes read before it.
RecordResult record_read_all(const RecordFile& file, size_t max_bytes,
                             std::vector<uint8_t>& bytes) {
  bytes.assign(max_bytes, 0);
  size_t done = 0;
  while (done < max_bytes) {
    OVERLAPPED where = at_offset(static_cast<int64_t>(done));
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(max_bytes - done, 1u << 30));
    if (!ReadFile(handle_of(file), bytes.data() + done, want, &got, &where)) {
      const DWORD error = GetLastError();
      // A read at an explicit offset reports the end of the file as this error, while other reads
      // return no bytes; both end the loop normally.
      if (error == ERROR_HANDLE_EOF) break;
      bytes.resize(done);
      return from_error(error);
    }
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return {};
}

// Makes a single write without a retry. After a short one the result is an error, and written
// tells how many bytes reached the file; if the call itself fails, written stays 0.
RecordResult record_write_at(const RecordFile& file, int64_t offset, const uint8_t* bytes,
                             size_t count, size_t& written) {
  written = 0;
  OVERLAPPED where = at_offset(offset);
  DWORD put = 0;
  if (!WriteFile(handle_of(file), bytes, static_cast<DWORD>(count), &put, &where)) {
    return from_error(GetLastError());
  }
  written = put;
  if (written < count) {
    return failure(RecordError::system, "only " + std::to_string(written) + " of " +
                                            std::to_string(count) + " bytes written");
  }
  return {};
}

// There is nothing to set up, because record_lock locks the record's own handle and needs no
// second file.
void record_use_lock_file(RecordFile&, const std::string&) {}

RecordResult record_sync(const RecordFile& file) {
  if (!FlushFileBuffers(handle_of(file))) return from_error(GetLastError());
  return {};
}

// Sets the end of the file directly, without using or moving the file pointer; a length beyond the
// present end makes the file longer.
RecordResult record_truncate(const RecordFile& file, int64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  if (!SetFileInformationByHandle(handle_of(file), FileEndOfFileInfo, &end, sizeof end)) {
    return from_error(GetLastError());
  }
  return {};
}

RecordResult record_rename(const std::string& from, const std::string& to) {
  const DWORD error = move_no_replace(from, to);
  if (error == 0) return {};
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return failure(RecordError::taken, "made by another process meanwhile");
  }
  return from_error(error);
}

// For "rec" and ".old" the names tried are "rec.old", "rec.old.1" and so on to "rec.old.999".
// moved_to holds the name used, and is empty after a failure.
RecordResult record_move_aside(const std::string& path, const std::string& suffix,
                               std::string& moved_to) {
  for (int n = 0; n < max_aside_names; ++n) {
    moved_to = path + suffix + (n == 0 ? std::string() : "." + std::to_string(n));
    // The move itself tests whether the name is free, so no other process can take it between a
    // look and the move.
    const DWORD error = move_no_replace(path, moved_to);
    if (error == 0) return {};
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
      moved_to.clear();
      return from_error(error);
    }
  }
  moved_to.clear();
  return failure(RecordError::system, "every name to move it aside to is taken");
}
