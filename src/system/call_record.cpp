/*
 * Finished call texts gather in one list, and address names in a map. A new start empties the list
 * but keeps the names.
 */
#include "system/call_record.h"

#include <map>
#include <utility>

namespace {

std::vector<std::string> calls;
std::map<const void*, std::string> names;

}  // namespace

void system_call_record_start() {
  calls.clear();
  call_record_state::recording = true;
}

std::vector<std::string> system_call_record_stop() {
  call_record_state::recording = false;
  // The exchange also empties the list, so a second stop returns nothing.
  return std::exchange(calls, {});
}

void system_call_record_name(const void* address, const char* name) { names[address] = name; }

void system_call_record_add(std::string call) { calls.push_back(std::move(call)); }

std::string system_call_record_argument(const void* address) {
  const auto found = names.find(address);
  return found == names.end() ? "other" : found->second;
}
