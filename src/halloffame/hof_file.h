// The hall-of-fame table and its 846-byte file of two 423-byte sections.
#pragma once
#include <cstdint>
#include <functional>

constexpr int hof_section_bytes = 423;
constexpr int hof_file_bytes = 846;

struct HofEntry {
  int32_t score;
  int16_t level;
  char name[32];
};

struct HallOfFame {
  char last_name[31];
  int32_t created;
  int32_t games_played;
  float average_score;
  HofEntry entries[10];
};

extern HallOfFame hof;

// The file is file_name in folder, or in the current folder when folder is null or empty.
void hof_open(const char* folder, const char* file_name);
void hof_read(int section);
void hof_set_defaults(int section);
// Each write merges with what the file holds then (another copy may have written meanwhile).
void hof_write(int section);
// The same, with claim run under the lock before the merge: what it adds to hof (games taken
// up from elsewhere) is written with the rest, and no other copy claims meanwhile.
void hof_write_claiming(int section, const std::function<void()>& claim);
// How many writes since the start have reached the file (or may have: one that failed after
// its bytes went out counts, so that no game is ever counted twice).
uint64_t hof_landed_writes();
void hof_close();

// The packed little-endian form of one section (also used by the fuzz target).
void hof_encode_section(const HallOfFame& table, uint8_t out[hof_section_bytes]);
void hof_decode_section(const uint8_t in[hof_section_bytes], HallOfFame& table);
