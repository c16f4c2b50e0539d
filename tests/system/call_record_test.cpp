// The call record: what it lists, and what it leaves out.
#include "system/call_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

int table[3];

void inner(int value) { const RecordedCall recorded(__func__, value); }

void outer(const char* name, const void* address) {
  const RecordedCall recorded(__func__, name, address);
  inner(1);  // made on outer's behalf: not listed
}

TEST(CallRecord, ListsTheOutermostCallsWhileItRuns) {
  outer("before", nullptr);  // not started yet
  system_call_record_name(table, "table");
  system_call_record_start();
  outer("first", table);
  inner(-7);
  outer("second", &table[1]);
  EXPECT_EQ(system_call_record_stop(),
            (Calls{"outer(first, table)", "inner(-7)", "outer(second, other)"}));
  inner(2);  // stopped
  system_call_record_start();
  EXPECT_EQ(system_call_record_stop(), Calls{});
}

// A record started inside a recorded call lists nothing until that call has returned.
TEST(CallRecord, StartedInsideACallWaitsForItsEnd) {
  {
    const RecordedCall running("running");
    system_call_record_start();
    inner(3);
  }
  inner(4);
  EXPECT_EQ(system_call_record_stop(), Calls{"inner(4)"});
}

}  // namespace
