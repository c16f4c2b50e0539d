// The replay player past the checksum: every mutation gets its checksum mended, so the fuzzer
// explores the playback and the strict check rather than the CRC. A file is refused with one
// line or played to what it records, and a score never leaves 32 bits.
#include <cstdint>
#include <cstring>
#include <string>

#include "replay/check_replay.h"
#include "replay/replay_format.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void mend_checksum(uint8_t* data, size_t size) {
  if (size < replay_header_bytes + replay_trailer_bytes) return;
  const size_t crc_at = size - 4;
  const uint32_t crc = replay_crc(0, data, crc_at);
  for (size_t i = 0; i < 4; ++i) data[crc_at + i] = static_cast<uint8_t>(crc >> (8 * i));
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int /*seed*/) {
  const size_t mutated = LLVMFuzzerMutate(data, size, max_size);
  mend_checksum(data, mutated);
  return mutated;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Replay replay;
  const PlaybackOutcome outcome = replay_check_bytes(data, size, replay);
  check(outcome.ok != !outcome.problem.empty());
  check(outcome.problem.find('\n') == std::string::npos);
  if (!outcome.ok) return 0;
  check(outcome.result.level == replay.result.level &&
        outcome.result.score == replay.result.score &&
        outcome.result.turns == replay.result.turns && outcome.result.end == replay.result.end);
  check(replay_origin_problem(replay).empty() && outcome.result.score >= 0);
  return 0;
}
