// The page keeps the hall of fame in the browser's storage, which every tab of the site
// shares: before a tab stores its table it folds in what the storage holds now, with the
// desktop's merge, so that no tab's games are lost to another's.
#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "halloffame/hof_file.h"
#include "halloffame/hof_merge.h"

namespace {

// The whole file as the storage holds it, as the tab last stored or read it, as the tab's
// game holds it now, and the result: one after the other.
constexpr int merge_files = 4;
uint8_t merge_buffer[merge_files * hof_file_bytes];

HallOfFame decoded(const uint8_t* file, int section) {
  HallOfFame table{};
  hof_decode_section(file + section * hof_section_bytes, table);
  return table;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* skrandel_merge_buffer() { return merge_buffer; }

// Each section on its own. A section this tab left as it was is the storage's (the merge
// would still give it this tab's last name).
extern "C" EMSCRIPTEN_KEEPALIVE void skrandel_merge_hall_of_fame() {
  const uint8_t* stored = merge_buffer;
  const uint8_t* base = stored + hof_file_bytes;
  const uint8_t* mine = base + hof_file_bytes;
  uint8_t* merged = merge_buffer + 3 * hof_file_bytes;
  for (int section = 0; section < 2; ++section) {
    const int at = section * hof_section_bytes;
    if (std::memcmp(base + at, mine + at, hof_section_bytes) == 0) {
      std::memcpy(merged + at, stored + at, hof_section_bytes);
      continue;
    }
    const HallOfFame table =
        hof_merge(decoded(stored, section), decoded(base, section), decoded(mine, section));
    hof_encode_section(table, merged + at);
  }
}
