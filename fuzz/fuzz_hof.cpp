// Reading a hall-of-fame section from any bytes: the decoder directly, and the whole file path
// (open, validate, read, write) on a temporary file of the fuzzer's bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "halloffame/hof_file.h"
#include "halloffame/ranking.h"
#include "rules/state.h"

namespace {

const std::string& scratch_dir() {
  static const std::string dir = [] {
    char name[] = "/tmp/skrandel-fuzz-hof-XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

void check_terminated(const HallOfFame& record) {
  if (std::memchr(record.last_name, 0, sizeof record.last_name) == nullptr) __builtin_trap();
  for (const HofEntry& entry : record.entries) {
    if (std::memchr(entry.name, 0, sizeof entry.name) == nullptr) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= static_cast<size_t>(hof_section_bytes)) {
    HallOfFame record;
    std::memset(&record, 0xA5, sizeof record);
    hof_decode_section(data, record);
    check_terminated(record);
    // Everything but a name's last byte survives the round trip.
    uint8_t again[hof_section_bytes];
    hof_encode_section(record, again);
    for (int i = 0; i < hof_section_bytes; ++i) {
      const bool name_end = i == 30 || (i >= 43 && (i - 43) % 38 == 37);
      if (!name_end && again[i] != data[i]) __builtin_trap();
    }
  }

  const std::string path = scratch_dir() + "/skran.hof";
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  hof_open(scratch_dir().c_str(), "skran.hof");
  hof_read(0);
  check_terminated(hof);
  hof_insert(3, 1234);
  hof_average_high_score();
  hof_write(0);
  hof_close();
  // A file of the wrong length was moved aside; the next run starts from an empty folder.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_dir(), ignored)) {
    std::filesystem::remove(entry.path(), ignored);
  }
  return 0;
}
