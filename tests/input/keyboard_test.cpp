#include "input/keyboard.h"

#include <gtest/gtest.h>

#include "hosts/headless/host_headless.h"
#include "kit/poll.h"
#include "system/host.h"

namespace {

TEST(Keyboard, BufferHoldsFifteenKeys) {
  for (int i = 0; i < 20; ++i) kbd_host_key(static_cast<uint16_t>('a' + i));
  headless_key(1000, 'z');  // keeps the script alive while the buffer is read
  for (int i = 0; i < 15; ++i) {
    ASSERT_NE(kbd_key_waiting(), 0);
    EXPECT_EQ(kbd_read_key(), 'a' + i);
  }
  EXPECT_EQ(kbd_key_waiting(), 0);
  // Room again once read.
  kbd_host_key('!');
  EXPECT_EQ(kbd_read_key(), '!');
}

TEST(Keyboard, ExtendedKeyReadsAsZeroThenItsScanCode) {
  kbd_host_key(0x4800);
  kbd_host_key(0x7500);
  kbd_host_key(13);
  EXPECT_EQ(kbd_read_key(), 0);
  EXPECT_NE(kbd_key_waiting(), 0);  // the scan code is still to come
  EXPECT_EQ(kbd_read_key(), 0x48);
  EXPECT_EQ(kbd_read_key(), 0);
  EXPECT_EQ(kbd_read_key(), 0x75);
  EXPECT_EQ(kbd_read_key(), 13);
}

TEST(Keyboard, ReadWaitsForTheScriptedKeyWithItsShiftState) {
  headless_key(500, 'A', 2);
  headless_key(250, 'b', 0);
  EXPECT_EQ(kbd_read_key(), 'A');
  EXPECT_EQ(headless_now_ms(), 500u);
  EXPECT_EQ(kbd_shift_state(), 2);
  EXPECT_EQ(kbd_read_key(), 'b');
  EXPECT_EQ(headless_now_ms(), 750u);
  EXPECT_EQ(kbd_shift_state(), 0);
  headless_shift(10, 1);
  headless_key(10, 'c', 1);
  EXPECT_EQ(kbd_read_key(), 'c');
  EXPECT_EQ(kbd_shift_state(), 1);
}

TEST(Keyboard, ReadReturnsZeroUnderAQuitRequest) {
  headless_key(100, 'q');
  EXPECT_EQ(kbd_read_key(), 'q');
  // The script is done: waiting for another key asks to quit, and the read gives up.
  EXPECT_EQ(kbd_read_key(), 0);
  EXPECT_TRUE(kit_quit_requested());
  EXPECT_EQ(kbd_read_key(), 0);
  EXPECT_EQ(kbd_key_waiting(), 0);
  // Keys typed before the request are still read.
  kbd_host_key('k');
  EXPECT_EQ(kbd_read_key(), 'k');
}

TEST(Keyboard, ACodeOfZeroIsNotAKey) {
  kbd_host_key(0);
  EXPECT_EQ(kbd_key_waiting(), 0);
}

}  // namespace
