#include "system/call_record.h"

#include <map>
#include <utility>

namespace {

bool recording = false;
int depth = 0;
std::vector<std::string> calls;
std::map<const void*, std::string> names;

}  // namespace

void system_call_record_start() {
  calls.clear();
  recording = true;
}

std::vector<std::string> system_call_record_stop() {
  recording = false;
  return std::exchange(calls, {});
}

void system_call_record_name(const void* address, const char* name) { names[address] = name; }

bool system_call_record_wants_call() { return recording && depth == 0; }

void system_call_record_enter(std::string call) {
  if (system_call_record_wants_call()) calls.push_back(std::move(call));
  ++depth;
}

void system_call_record_leave() { --depth; }

std::string system_call_record_argument(const void* address) {
  const auto found = names.find(address);
  return found == names.end() ? "other" : found->second;
}
