// The merge of a section read from the file (any bytes) into this copy's record.
#include <cstdint>
#include <cstring>

#include "halloffame/hof_file.h"
#include "halloffame/hof_merge.h"

namespace {

bool terminated(const HallOfFame& record) {
  if (std::memchr(record.last_name, 0, sizeof record.last_name) == nullptr) return false;
  for (const HofEntry& entry : record.entries) {
    if (std::memchr(entry.name, 0, sizeof entry.name) == nullptr) return false;
  }
  return true;
}

bool has_entry(const HallOfFame& record, const HofEntry& wanted) {
  for (const HofEntry& entry : record.entries) {
    if (entry.score == wanted.score && entry.level == wanted.level &&
        std::strncmp(entry.name, wanted.name, sizeof entry.name) == 0)
      return true;
  }
  return false;
}

}  // namespace

// Three sections: the file now, the base and this copy's record, all from the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 * static_cast<size_t>(hof_section_bytes)) return 0;
  HallOfFame on_disk, base, mine;
  hof_decode_section(data, on_disk);
  hof_decode_section(data + hof_section_bytes, base);
  hof_decode_section(data + 2 * hof_section_bytes, mine);
  const HallOfFame merged = hof_merge(on_disk, base, mine);
  if (!terminated(merged)) __builtin_trap();
  if (std::memcmp(merged.last_name, mine.last_name, sizeof merged.last_name) != 0) __builtin_trap();
  for (const HofEntry& entry : merged.entries) {
    if (!has_entry(on_disk, entry) && !has_entry(mine, entry)) __builtin_trap();
  }
  return 0;
}
