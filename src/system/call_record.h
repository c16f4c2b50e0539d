// A record of the calls the program makes as it starts and ends, for a test to check their
// order. It is off unless a test starts it. A call made while another recorded call runs is
// left out, so the record lists what a caller asked for, not how it was carried out.
#pragma once
#include <string>
#include <vector>

void system_call_record_start();
std::vector<std::string> system_call_record_stop();  // what was recorded since the start
// Gives an address a name for the record; any other address is recorded as "other".
void system_call_record_name(const void* address, const char* name);

// Inline, so that the calls recorded on hot paths cost two integer operations while the record
// is off.
namespace call_record_state {
inline bool recording = false;
inline int depth = 0;
}  // namespace call_record_state

// recording, and outside any recorded call
inline bool system_call_record_wants_call() {
  return call_record_state::recording && call_record_state::depth == 0;
}
void system_call_record_add(std::string call);

inline std::string system_call_record_argument(int value) { return std::to_string(value); }
inline std::string system_call_record_argument(const char* text) { return text ? text : "null"; }
inline std::string system_call_record_argument(const std::string& text) { return text; }
std::string system_call_record_argument(const void* address);

// Put at the top of a function as RecordedCall call(__func__, arguments...): records
// "name(arguments, ...)" for the length of the function's run.
class RecordedCall {
 public:
  template <class... Arguments>
  explicit RecordedCall(const char* name, const Arguments&... arguments) {
    if (system_call_record_wants_call()) {
      std::string call = name;
      call += '(';
      [[maybe_unused]] const char* separator = "";
      ((call += separator, call += system_call_record_argument(arguments), separator = ", "), ...);
      call += ')';
      system_call_record_add(std::move(call));
    }
    ++call_record_state::depth;
  }
  ~RecordedCall() { --call_record_state::depth; }
  RecordedCall(const RecordedCall&) = delete;
  RecordedCall& operator=(const RecordedCall&) = delete;
};
