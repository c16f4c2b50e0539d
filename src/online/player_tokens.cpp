/*
 * Keeps players' tokens in a text file, one line per entry with server, name and token separated
 * by tabs. Looking up reads the whole file and takes the first matching line. Keeping a token
 * first tries to create the file with that line in it; if the file is already taken, the line is
 * appended under a lock. The calls answer false with a problem when the file fails them, while a
 * missing token is no failure.
 */
#include "online/player_tokens.h"

#include <cstdint>
#include <vector>

#include "system/path_separator.h"
#include "system/record_file.h"

namespace {

constexpr size_t max_token_file_bytes = 1u << 20;

struct TokenLine {
  std::string server;
  std::string name;
  std::string token;
};

// Folds ASCII letters only, whatever the locale: "Anna" matches "anna", but "É" and "é" stay
// different.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Lines that do not have three fields (a damaged file) are passed over.
std::vector<TokenLine> lines_of(const std::vector<uint8_t>& bytes) {
  std::vector<TokenLine> lines;
  const std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline still counts.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t first = line.find('\t');
    const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    // Exactly two tabs are required. For "s", tab, "n", tab, "t" they stand at 1 and 3, giving
    // "s", "n" and "t"; a third tab makes the line be passed over.
    if (second != std::string::npos && line.find('\t', second + 1) == std::string::npos) {
      lines.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                       line.substr(second + 1)});
    }
    start = end + 1;
  }
  return lines;
}

// The server must match exactly, the name only apart from ASCII case. An empty result means no
// token, so a line with an empty token is skipped and the search goes on.
std::string token_in(const std::vector<uint8_t>& bytes, const std::string& server,
                     const std::string& name) {
  for (const TokenLine& line : lines_of(bytes)) {
    if (line.server == server && online_same_name(line.name, name) && !line.token.empty()) {
      return line.token;
    }
  }
  return {};
}

// Reads the whole file, which must not be longer than a token file can be.
RecordResult read_whole(const RecordFile& file, std::vector<uint8_t>& bytes) {
  // Asking for one byte above the limit is what tells a file of exactly 1,048,576 bytes, which is
  // accepted, from a longer one.
  RecordResult read = record_read_all(file, max_token_file_bytes + 1, bytes);
  if (read.ok() && bytes.size() > max_token_file_bytes) {
    read.error = RecordError::system;
    read.reason = "longer than a token file can be";
  }
  return read;
}

// Closes the file on every return. record_close also runs when opening failed, so it must cope
// with a file in that state.
struct OpenRecord {
  RecordFile file;
  ~OpenRecord() { record_close(file); }
};

// The answer is false every time, so a caller can fill in the problem and return in one statement.
bool failed(const std::string& path, const RecordResult& result, std::string& problem) {
  problem = path + ": " + result.reason;
  return false;
}

// Under the lock, the line goes after what the file holds now, unless it is there already.
bool append_line(const std::string& path, const std::string& server, const std::string& name,
                 const std::string& line, std::string& problem) {
  OpenRecord open;
  const RecordResult opened = record_open(path, open.file);
  if (!opened.ok()) return failed(path, opened, problem);
  if (open.file.read_only) {
    problem = path + ": " + record_read_only_reason(open.file, path);
    return false;
  }
  if (const RecordResult locked = record_lock(open.file); !locked.ok()) {
    return failed(path, locked, problem);
  }
  // Read only after the lock is held: another program may have added the name since this one
  // looked, and the end of the file may have moved.
  std::vector<uint8_t> bytes;
  RecordResult result = read_whole(open.file, bytes);
  if (result.ok() && token_in(bytes, server, name).empty()) {
    std::string added = line;
    // If the last line lacks its newline, the new one would run into it; two full lines joined
    // have five fields, and both would be passed over when read.
    if (!bytes.empty() && bytes.back() != '\n') added.insert(added.begin(), '\n');
    size_t written = 0;
    result = record_write_at(open.file, static_cast<int64_t>(bytes.size()),
                             reinterpret_cast<const uint8_t*>(added.data()), added.size(), written);
    // A short write is turned into a failure, so the token is not reported as kept and the sync is
    // skipped.
    if (result.ok() && written != added.size()) {
      result.error = RecordError::unwritten;
      result.reason = "the disk took only part of the line";
    }
    if (result.ok()) result = record_sync(open.file);
  }
  // Nothing returns between the lock and this point; failures travel in result so that the unlock
  // is always reached.
  record_unlock(open.file);
  return result.ok() || failed(path, result, problem);
}

}  // namespace

bool online_same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string online_token_file_path(const std::optional<std::string>& hof_dir) {
  // With no folder given, the bare file name is used, relative to the current directory.
  if (!hof_dir || hof_dir->empty()) return token_file_name;
  return *hof_dir + system_path_separator + token_file_name;
}

bool online_find_token(const std::string& path, const std::string& server, const std::string& name,
                       std::string& token, std::string& problem) {
  token.clear();
  OpenRecord open;
  const RecordResult opened = record_open(path, open.file);
  // An absent file is success with an empty token, which the sender takes as a name to register;
  // other open errors are failures, so they do not lead to registering.
  if (opened.error == RecordError::absent) return true;
  if (!opened.ok()) return failed(path, opened, problem);
  std::vector<uint8_t> bytes;
  if (const RecordResult read = read_whole(open.file, bytes); !read.ok()) {
    return failed(path, read, problem);
  }
  token = token_in(bytes, server, name);
  return true;
}

bool online_keep_token(const std::string& path, const std::string& server, const std::string& name,
                       const std::string& token, std::string& problem) {
  const std::string line = server + "\t" + name + "\t" + token + "\n";
  OpenRecord made;
  // Creating comes first, so there is no separate check for the file that another program could
  // overtake. Only the taken error leads on to appending; any other ends the call.
  const RecordResult created = record_create(path, reinterpret_cast<const uint8_t*>(line.data()),
                                             line.size(), made.file, RecordSharing::owner_only);
  if (created.ok()) return true;
  if (created.error != RecordError::taken) return failed(path, created, problem);
  return append_line(path, server, name, line, problem);
}
