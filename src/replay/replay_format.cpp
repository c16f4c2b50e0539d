/*
 * Turns a replay into bytes and back. An 18-byte header comes first, then the items, then a
 * 17-byte trailer whose last four bytes are a CRC of everything before them; fixed-size numbers
 * are stored low byte first. The encoder is split into header, item and trailer, so a recording
 * can be written piece by piece with the CRC carried along, and replay_encode joins the pieces.
 * Decoding settles magic, version, size and checksum before it trusts a field, and walks the items
 * last.
 */
#include "replay/replay_format.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

namespace {

constexpr uint8_t magic[4] = {'S', 'K', 'R', 'R'};
// Sits just above the four code bits: Up is 0x07, and Up with repeat is 0x17.
constexpr uint8_t repeat_bit = 0x10;
constexpr uint8_t gap_tag = 0x40;
constexpr uint8_t gap_long = 0x7F;        // the gap follows as a varint, less gap_long_base
constexpr uint64_t gap_long_base = 0x3F;  // 0x40 .. 0x7E hold gaps 0 .. 62
// Nine bytes of seven bits carry 63 bits, and the tenth carries the last one.
constexpr size_t varint_max_bytes = 10;
constexpr int command_code_count = 16;  // a command byte's low four bits

// Each command's code in the file, one line a command. A code once given stays the command's.
struct CommandCode {
  TurnCommand command;
  uint8_t code;
};
constexpr CommandCode command_codes[] = {
    {TurnCommand::Exit, 0},      {TurnCommand::GiveUp, 1}, {TurnCommand::LastStand, 2},
    {TurnCommand::OneToOne, 3},  {TurnCommand::Sonic, 4},  {TurnCommand::Teleport, 5},
    {TurnCommand::UpLeft, 6},    {TurnCommand::Up, 7},     {TurnCommand::UpRight, 8},
    {TurnCommand::Left, 9},      {TurnCommand::Stay, 10},  {TurnCommand::Right, 11},
    {TurnCommand::DownLeft, 12}, {TurnCommand::Down, 13},  {TurnCommand::DownRight, 14},
};
// Only the number of lines is checked here, so a new command also needs a code that no other line
// uses.
static_assert(std::size(command_codes) == turn_command_count, "every command has its code");

// The table above in both directions. Code 15 belongs to no command, so its of_code entry stays
// empty and the decoder refuses it.
struct CommandCodes {
  std::array<uint8_t, turn_command_count> of_command{};
  std::array<std::optional<TurnCommand>, command_code_count> of_code{};
};

// Runs at compile time, where a code of 16 or more would index past of_code and stop the build.
constexpr CommandCodes command_code_tables() {
  CommandCodes tables;
  for (const CommandCode& entry : command_codes) {
    tables.of_command[static_cast<size_t>(entry.command)] = entry.code;
    tables.of_code[entry.code] = entry.command;
  }
  return tables;
}
constexpr CommandCodes codes = command_code_tables();

// The usual reflected CRC-32 table: each entry is its index put through eight single-bit steps.
std::array<uint32_t, 256> crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put_u64(std::vector<uint8_t>& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Each byte is widened before its shift; as a plain int, a high byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t get_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t get_u64(const uint8_t* p) {
  return static_cast<uint64_t>(get_u32(p)) | static_cast<uint64_t>(get_u32(p + 4)) << 32;
}

bool fail(std::string& problem, std::string text) {
  problem = std::move(text);
  return false;
}

// The items between header and trailer.
bool decode_items(const uint8_t* p, const uint8_t* end, std::vector<ReplayItem>& items,
                  std::string& problem) {
  while (p < end) {
    const uint8_t byte = *p++;
    ReplayItem item;
    if (byte < gap_tag) {
      const int code = byte & ~repeat_bit;
      // The mask refuses 0x20 to 0x3F before the table is read. Without it, 0x25 would index entry
      // 37 of 16.
      if ((byte & 0xE0) != 0 || !codes.of_code[static_cast<size_t>(code)]) {
        return fail(problem, "damaged: an unknown command byte");
      }
      item.command = *codes.of_code[static_cast<size_t>(code)];
      item.repeat = (byte & repeat_bit) != 0;
    } else if (byte < gap_long) {
      item.is_gap = true;
      item.gap = byte - gap_tag;
    } else if (byte == gap_long) {
      item.is_gap = true;
      uint64_t value = 0;
      size_t used = 0;
      for (;;) {
        if (p == end) return fail(problem, "damaged: a count runs into the end");
        const uint8_t part = *p++;
        // The tenth byte may add only bit 63, so it must be 0 or 1. That also rules out a
        // continuation bit there, so the loop ends and the shift never passes 63.
        if (used == varint_max_bytes - 1 && part > 1) {
          return fail(problem, "damaged: a count too large");
        }
        value |= static_cast<uint64_t>(part & 0x7F) << (7 * used);
        ++used;
        if ((part & 0x80) == 0) break;
      }
      // Adding the base back must not wrap round to a small gap.
      if (value > UINT64_MAX - gap_long_base) return fail(problem, "damaged: a count too large");
      item.gap = value + gap_long_base;
    } else {
      return fail(problem, "damaged: an unknown item byte");
    }
    items.push_back(item);
  }
  return true;
}

}  // namespace

// The inversion on entry undoes the one on exit, so a result can be passed back in to continue
// over the next bytes. Start with 0.
uint32_t replay_crc(uint32_t crc, const uint8_t* bytes, size_t count) {
  static const std::array<uint32_t, 256> table = crc_table();
  uint32_t c = crc ^ 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) c = table[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> replay_encode_header(const Replay& replay) {
  std::vector<uint8_t> out(magic, magic + 4);
  out.push_back(replay_version);
  out.push_back(replay.flags);
  put_u32(out, replay.seed);
  put_u64(out, static_cast<uint64_t>(replay.started_s));
  return out;
}

void replay_encode_item(const ReplayItem& item, std::vector<uint8_t>& out) {
  if (!item.is_gap) {
    const uint8_t code = codes.of_command[static_cast<size_t>(item.command)];
    out.push_back(item.repeat ? static_cast<uint8_t>(code | repeat_bit) : code);
    return;
  }
  // Gap 62 is the single byte 0x7E, and gap 63 becomes 0x7F 0x00. Gap 200 leaves 137 after the
  // base, written as 0x7F 0x89 0x01.
  if (item.gap < gap_long_base) {
    out.push_back(static_cast<uint8_t>(gap_tag + item.gap));
    return;
  }
  out.push_back(gap_long);
  uint64_t value = item.gap - gap_long_base;
  // The body runs at least once, because a remainder of 0 still needs its byte.
  do {
    const auto part = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
    out.push_back(value != 0 ? static_cast<uint8_t>(part | 0x80) : part);
  } while (value != 0);
}

// The crc passed in must already cover the header and every item, in file order; the 13 result
// bytes are added to it here.
std::vector<uint8_t> replay_encode_trailer(const ReplayResult& result, uint32_t crc) {
  std::vector<uint8_t> out;
  out.push_back(static_cast<uint8_t>(result.end));
  put_u32(out, static_cast<uint32_t>(result.level));
  put_u32(out, static_cast<uint32_t>(result.score));
  put_u32(out, static_cast<uint32_t>(result.turns));
  put_u32(out, replay_crc(crc, out.data(), out.size()));
  return out;
}

std::vector<uint8_t> replay_encode(const Replay& replay) {
  std::vector<uint8_t> out = replay_encode_header(replay);
  for (const ReplayItem& item : replay.items) replay_encode_item(item, out);
  const std::vector<uint8_t> trailer =
      replay_encode_trailer(replay.result, replay_crc(0, out.data(), out.size()));
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

// The replay is cleared first and filled as the checks pass, so after a false return it may be
// half filled and is not to be used.
bool replay_decode(const uint8_t* bytes, size_t count, Replay& replay, std::string& problem) {
  replay = Replay{};
  // Compares only the bytes present: a file holding just "SK", or nothing, is called truncated,
  // while a wrong first byte means it is no replay.
  const size_t compared = std::min<size_t>(count, 4);
  if (!std::equal(bytes, bytes + compared, magic)) return fail(problem, "not a Skrandel replay");
  if (count < 4) return fail(problem, "truncated: it ends in the header");
  if (count < 5) return fail(problem, "truncated: it ends in the header");
  // Comes before the size and checksum tests, so a newer file is named as such even if its layout
  // differs.
  if (bytes[4] > replay_version) {
    return fail(problem, "made by a newer Skrandel (replay version " + std::to_string(bytes[4]) +
                             ", this one reads " + std::to_string(replay_version) + ")");
  }
  if (bytes[4] != replay_version) {
    return fail(problem, "unknown replay version " + std::to_string(bytes[4]));
  }
  if (count > replay_max_bytes) return fail(problem, "too large for a replay");
  // From here on header and trailer cannot overlap, and the fixed offsets below stay inside the
  // bytes.
  if (count < replay_header_bytes + replay_trailer_bytes) {
    return fail(problem, "truncated: " + std::to_string(count) + " bytes, shorter than any replay");
  }
  const size_t crc_at = count - 4;
  if (replay_crc(0, bytes, crc_at) != get_u32(bytes + crc_at)) {
    return fail(problem, "damaged or truncated: the checksum does not match");
  }
  replay.flags = bytes[5];
  if ((replay.flags & ~replay_flag::known) != 0) return fail(problem, "damaged: unknown flags");
  replay.seed = get_u32(bytes + 6);
  replay.started_s = static_cast<int64_t>(get_u64(bytes + 10));

  const uint8_t* trailer = bytes + count - replay_trailer_bytes;
  // Left is taken as the highest ending, so one numbered above it is refused until this bound
  // moves.
  if (trailer[0] > static_cast<uint8_t>(ReplayEnd::Left)) {
    return fail(problem, "damaged: an unknown ending");
  }
  replay.result.end = static_cast<ReplayEnd>(trailer[0]);
  replay.result.level = static_cast<int>(get_u32(trailer + 1));
  replay.result.score = static_cast<int>(get_u32(trailer + 5));
  replay.result.turns = static_cast<int>(get_u32(trailer + 9));
  // A stored value with its top bit set turns negative in the casts above. The score is not
  // tested.
  if (replay.result.level < 0 || replay.result.turns < 0) {
    return fail(problem, "damaged: a negative level or turn count");
  }
  return decode_items(bytes + replay_header_bytes, trailer, replay.items, problem);
}
