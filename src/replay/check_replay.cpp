/*
 * Takes a recording through three stages: reading the file, decoding its bytes and playing them
 * back by the rules. The first stage to fail ends the check, and its reason becomes one line on
 * err. Bytes already in memory can enter at replay_check_bytes, which needs no file and prints
 * nothing itself.
 */
#include "replay/check_replay.h"

#include <vector>

#include "system/diagnostics.h"
#include "system/regular_file.h"

namespace {

std::optional<Replay> refuse(std::FILE* err, const std::string& path, const std::string& problem) {
  std::fprintf(err, "skrandel: %s: %s\n", report_printable(path).c_str(), problem.c_str());
  return std::nullopt;
}

}  // namespace

PlaybackOutcome replay_check_bytes(const uint8_t* bytes, size_t count, Replay& replay) {
  PlaybackOutcome outcome;
  if (!replay_decode(bytes, count, replay, outcome.problem)) return outcome;
  return replay_play_back(replay);
}

std::optional<Replay> replay_load_checked(const std::string& path, std::FILE* err) {
  std::vector<uint8_t> bytes;
  // The limit is one byte above the largest replay, so that replay_decode can see an oversized
  // file as such and refuse it as too large.
  switch (system_read_regular_file(path, replay_max_bytes + 1, bytes)) {
    case FileRead::done:
      break;
    case FileRead::absent:
      return refuse(err, path, "no such file (or not a regular file)");
    case FileRead::failed:
      return refuse(err, path, "cannot be read");
  }
  Replay replay;
  const PlaybackOutcome outcome = replay_check_bytes(bytes.data(), bytes.size(), replay);
  if (!outcome.ok) return refuse(err, path, outcome.problem);
  return replay;
}

int replay_check_file(const std::string& path, std::FILE* out, std::FILE* err) {
  const std::optional<Replay> replay = replay_load_checked(path, err);
  if (!replay) return check_replay_refused;
  // A replay that plays back is one whose figures are what it records.
  std::fprintf(out, "level %d score %d turns %d\n", replay->result.level, replay->result.score,
               replay->result.turns);
  return 0;
}
