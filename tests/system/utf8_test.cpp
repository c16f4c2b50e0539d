#include "system/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(Utf8, EachCodePointTakesTheBytesOfItsRange) {
  struct Case {
    uint32_t code_point;
    std::string bytes;
  };
  const Case cases[] = {
      {0x41, "\x41"},                 // a letter of ASCII
      {0x7F, "\x7F"},                 // the last one byte holds
      {0xE9, "\xC3\xA9"},             // an accented letter of a name
      {0x7FF, "\xDF\xBF"},            // the last of two bytes
      {0x2591, "\xE2\x96\x91"},       // a shade of the card's frame
      {0xFFFF, "\xEF\xBF\xBF"},       // the last of three bytes
      {0x1F600, "\xF0\x9F\x98\x80"},  // beyond the code page, four bytes
  };
  for (const Case& c : cases) {
    std::string out = "x";
    utf8_append(out, c.code_point);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << c.code_point;
  }
}
