/*
 * Runs the headless host from a script of timed events and checks what the game's side then sees.
 * Tests queue keys, clicks, moves and callbacks, each timed from the one before, and the calls
 * that read, poll or wait move a virtual clock on to the next due event. The clock, the script,
 * the availability switches and the call log are shared state, so tests that expect absolute times
 * need a clock at zero and an empty script when they start. The PNG tests draw, present with
 * kit_poll and save that frame, then take the file apart by hand or give it to another program.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/headless/host_headless.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "kit/gfx.h"
#include "kit/png_write.h"
#include "kit/poll.h"
#include "system/host.h"

namespace {

// The delays add up to due times of 100, 150, 150 and 175 ms.
TEST(Headless, ScriptTimesAreRelativeToThePreviousEvent) {
  std::vector<uint64_t> seen_ms;
  headless_key(100, 'a');
  headless_call(50, [&] { seen_ms.push_back(headless_now_ms()); });
  headless_key(0, 'b');
  headless_mouse_move(25, 3, 4);
  EXPECT_EQ(headless_script_left(), 4);
  EXPECT_EQ(kbd_read_key(), 'a');
  EXPECT_EQ(headless_now_ms(), 100u);
  EXPECT_EQ(kbd_read_key(), 'b');
  EXPECT_EQ(seen_ms, std::vector<uint64_t>{150});  // the call ran before 'b' arrived
  EXPECT_EQ(headless_now_ms(), 150u);
  // The comma expression refreshes mouse_x before testing it. The body is empty, so it is
  // mouse_state itself that must let the clock reach the move at 175 ms; otherwise the loop would
  // not end.
  while (mouse_state(), mouse_x != 3) {
  }
  EXPECT_EQ(headless_now_ms(), 175u);
  EXPECT_EQ(headless_script_left(), 0);
  // Added to an empty script: counted from now.
  kit_delay(1000);
  // The clock stands at 175 + 1000 = 1175, so the key is due at 1185 and not at 185.
  headless_key(10, 'c');
  EXPECT_EQ(kbd_read_key(), 'c');
  EXPECT_EQ(headless_now_ms(), 1185u);
}

TEST(Headless, EventsDueTogetherArriveOneAtATime) {
  int calls = 0;
  headless_call(10, [&] { ++calls; });
  headless_call(0, [&] { ++calls; });
  // The first argument is a deadline on the host clock. The wait ends early, at the event due at
  // 10 ms, and delivers that one alone; the second call, due at the same moment, is left for the
  // next pump.
  host_wait(1000, false);
  EXPECT_EQ(headless_now_ms(), 10u);
  EXPECT_EQ(calls, 1);
  host_pump();
  EXPECT_EQ(calls, 2);
}

TEST(Headless, ClickHoldsTheButtonLongEnoughToBeSeen) {
  mouse_reset();
  headless_click(0, 40, 50);
  headless_key(500, 27);
  bool seen_down = false;
  // Both reads let the script advance. The key queued after the click ends the loop, and the flag
  // is needed because polls before and after the click find the button up.
  while (!kbd_key_waiting()) {
    if (mouse_state() & 1) {
      seen_down = true;
      EXPECT_EQ(mouse_x, 40);
      EXPECT_EQ(mouse_y, 50);
    }
  }
  EXPECT_TRUE(seen_down);
  EXPECT_EQ(mouse_press_count(0), 1);
}

TEST(Headless, CalendarIsSettableAndRunsWithTheClock) {
  const int64_t start = host_calendar_seconds();
  EXPECT_GT(start, 0);
  headless_set_calendar_seconds(1000000);
  EXPECT_EQ(host_calendar_seconds(), 1000000);
  kit_delay(2500);
  // 2500 ms adds two whole seconds; the remaining half is not rounded up.
  EXPECT_EQ(host_calendar_seconds(), 1000002);
}

TEST(Headless, AvailabilitySwitches) {
  EXPECT_TRUE(host_open_display());
  EXPECT_TRUE(kit_open_display());
  headless_set_display_available(false);
  EXPECT_FALSE(host_open_display());
  EXPECT_FALSE(kit_open_display());

  int rate_hz = 0;
  const AudioRender silence = [](int16_t* samples, int count, int) {
    for (int i = 0; i < count; ++i) samples[i] = 0;
  };
  headless_set_audio_available(false);
  EXPECT_FALSE(host_audio_open(48000, silence, &rate_hz));
  // The reset brings back both the display and the audio that were switched off above.
  headless_reset();
  EXPECT_TRUE(host_open_display());
  EXPECT_TRUE(host_audio_open(48000, silence, &rate_hz));
  EXPECT_EQ(rate_hz, 48000);
  host_audio_close();
}

// These sit outside the test so that the render lambda can count without a capture.
int rendered_calls = 0;
int last_rate_hz = 0;

TEST(Headless, AudioIsRenderedAsTheVirtualClockMoves) {
  // The rate is set before the output is opened. The caller asks for 48000, and the rate it must
  // really work with comes back through rate_hz.
  headless_set_audio_rate(44100);
  headless_keep_audio(true);
  int rate_hz = 0;
  ASSERT_TRUE(host_audio_open(
      48000,
      [](int16_t* samples, int count, int rate) {
        ++rendered_calls;
        last_rate_hz = rate;
        for (int i = 0; i < count; ++i) samples[i] = 7;
      },
      &rate_hz));
  EXPECT_EQ(rate_hz, 44100);
  kit_delay(1000);
  EXPECT_EQ(headless_audio_rendered(), 44100u);
  EXPECT_EQ(last_rate_hz, 44100);
  ASSERT_EQ(headless_audio_samples().size(), 44100u);
  EXPECT_EQ(headless_audio_samples().back(), 7);
  kit_delay(10);
  // 10 ms at 44100 Hz is 441 samples more: 44100 + 441 = 44541.
  EXPECT_EQ(headless_audio_rendered(), 44541u);
  host_audio_close();
  // The count is taken after closing, so a single render during the next second would show.
  const int calls = rendered_calls;
  kit_delay(1000);
  EXPECT_EQ(rendered_calls, calls);
}

TEST(Headless, DataDirIsSettable) {
  headless_set_data_dir("/some/where");
  EXPECT_STREQ(host_data_dir(), "/some/where");
}

// --- PNG ---------------------------------------------------------------------------------

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  // PNG stores its numbers high byte first: 0, 0, 2, 128 gives 2 * 256 + 128 = 640. The bytes are
  // widened before the shift because a byte of 128 or more shifted by 24 would not fit a signed
  // int.
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}

// The log holds the calls made while it runs, in their order, a run of presents or of waits
// for the player as one entry; taking it hands it over and leaves the next log empty.
TEST(Headless, CallLogKeepsTheOrderOfTheSeamsCalls) {
  using Calls = std::vector<std::string>;
  const uint8_t frame[640 * 480] = {};
  const uint8_t palette[16][3] = {};
  host_present(frame, palette, false);  // before the log: left out
  headless_log_calls();
  EXPECT_TRUE(host_open_display());
  host_present(frame, palette, false);
  host_present(frame, palette, true);
  host_wait(host_now_ms() + 10, false);  // a timed wait is pacing, not a call of note
  EXPECT_TRUE(host_mouse_available());
  // Another call came between, so this present starts a second entry and does not join the first.
  host_present(frame, palette, false);
  // Each of the two endless waits below needs an event to return on.
  headless_key(5, 'a');
  headless_key(5, 'b');
  host_wait(host_wait_forever, true);
  host_wait(host_wait_forever, true);
  host_text_entry(true);
  (void)host_calendar_seconds();
  EXPECT_TRUE(host_builtin_file("icons.pcx").empty());
  host_close_display();
  EXPECT_EQ(headless_logged_calls(), (Calls{"open_display", "present", "mouse_available", "present",
                                            "idle", "text_entry(open)", "calendar_seconds",
                                            "builtin_file(icons.pcx)", "close_display"}));
  // Taking the log also stopped it, so this call is not recorded anywhere.
  host_close_display();
  EXPECT_EQ(headless_logged_calls(), Calls{}) << "stopped";
  headless_log_calls();
  EXPECT_EQ(headless_logged_calls(), Calls{}) << "a new log starts empty";
}

TEST(Png, ChecksumsMatchTheirReferenceValues) {
  const std::string digits = "123456789";
  EXPECT_EQ(kit_png_crc32(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()),
            0xCBF43926u);
  const std::string word = "Wikipedia";
  // The low half of an Adler-32 is one plus the sum of the bytes: 1 + 919 = 920, or 0x0398.
  EXPECT_EQ(kit_png_adler32(reinterpret_cast<const uint8_t*>(word.data()), word.size()),
            0x11E60398u);
}

TEST(Png, SavedFrameDecodesToThePresentedPixels) {
  kit_set_mode(DisplayMode::graphics);
  kit_set_palette_entry(1, 63, 0, 0);
  kit_set_palette_entry(2, 0, 32, 63);
  kit_set_colour(1);
  kit_line(0, 0, 639, 479);
  kit_set_colour(2);
  // A line of one pixel marks the top right corner, so a mirrored or flipped picture cannot pass.
  kit_line(639, 0, 639, 0);
  // The file is made from the presented frame, so the drawing has to be presented before it is
  // saved.
  kit_poll(false);
  const std::string path = testing::TempDir() + "frame.png";
  ASSERT_TRUE(headless_save_png(path.c_str()));

  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  std::vector<uint8_t> palette, zlib;
  size_t at = 8;
  std::string last;
  // A chunk is a length, a type, the data and a CRC: 12 bytes besides the data.
  while (at + 12 <= png.size()) {
    const uint32_t length = be32(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    const std::string type(png.begin() + static_cast<long>(at) + 4,
                           png.begin() + static_cast<long>(at) + 8);
    // The CRC covers the type and the data but not the length, hence the start at 4 and the 4
    // extra bytes.
    EXPECT_EQ(be32(png, at + 8 + length), kit_png_crc32(png.data() + at + 4, length + 4)) << type;
    const auto data = png.begin() + static_cast<long>(at) + 8;
    if (type == "IHDR") {
      EXPECT_EQ(be32(png, at + 8), 640u);
      EXPECT_EQ(be32(png, at + 12), 480u);
    }
    if (type == "PLTE") palette.assign(data, data + length);
    // The zlib stream may be spread over several IDAT chunks, so their data is joined before
    // decoding.
    if (type == "IDAT") zlib.insert(zlib.end(), data, data + length);
    last = type;
    at += 12 + length;
  }
  EXPECT_EQ(last, "IEND");
  ASSERT_EQ(palette.size(), 48u);
  // Entry 1 starts at byte 3 and entry 2 at byte 6. A level of 32 becomes (8160 + 31) / 63 = 130.
  EXPECT_EQ((std::vector<uint8_t>(palette.begin() + 3, palette.begin() + 9)),
            (std::vector<uint8_t>{255, 0, 0, 0, 130, 255}));  // (c * 255 + 31) / 63

  // Stored deflate blocks: header byte, LEN, NLEN, bytes.
  std::vector<uint8_t> raw;
  // The first two bytes are the zlib header.
  size_t z = 2;
  bool final_block = false;
  while (!final_block) {
    ASSERT_LT(z + 5, zlib.size());
    final_block = zlib[z] & 1;
    ASSERT_EQ(zlib[z] & 6, 0);  // stored
    // Deflate stores these low byte first, unlike the numbers read by be32. A stored block holds
    // at most 65535 bytes, so this picture needs several.
    const unsigned len = zlib[z + 1] | (zlib[z + 2] << 8);
    const unsigned nlen = zlib[z + 3] | (zlib[z + 4] << 8);
    ASSERT_EQ(len ^ 0xFFFF, nlen);
    raw.insert(raw.end(), zlib.begin() + static_cast<long>(z) + 5,
               zlib.begin() + static_cast<long>(z) + 5 + len);
    z += 5 + len;
  }
  // Each of the 480 rows is one filter byte and 640 pixels.
  ASSERT_EQ(raw.size(), 480u * 641u);
  // After the last block, z points at the checksum of the unpacked bytes.
  EXPECT_EQ(be32(zlib, z), kit_png_adler32(raw.data(), raw.size()));
  for (int y = 0; y < 480; ++y) {
    // Filter 0 leaves the row as it is, so its bytes can be compared directly.
    ASSERT_EQ(raw[static_cast<size_t>(y) * 641], 0);
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(raw[static_cast<size_t>(y) * 641 + 1 + x], headless_frame()[y * 640 + x])
          << x << "," << y;
    }
  }
  EXPECT_EQ(raw[1 + 639], 2);
}

TEST(Png, AnIndependentReaderAgrees) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  kit_set_mode(DisplayMode::graphics);
  kit_set_palette_entry(4, 63, 32, 0);
  kit_set_colour(4);
  kit_line(10, 20, 10, 20);
  kit_poll(false);
  const std::string path = testing::TempDir() + "pixel.png";
  ASSERT_TRUE(headless_save_png(path.c_str()));
  const std::string command =
      "convert '" + path + "' -format '%[pixel:p{10,20}] %[pixel:p{11,20}]' info:";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char text[200] = {};
  const size_t got = fread(text, 1, sizeof text - 1, pipe);
  pclose(pipe);
  const std::string answer(text, got);
  // Only the numbers in brackets are matched, so the colour space name printed before them does
  // not matter. The drawn pixel and its untouched neighbour must both appear.
  EXPECT_NE(answer.find("(255,130,0)"), std::string::npos) << answer;
  EXPECT_NE(answer.find("(0,0,0)"), std::string::npos) << answer;
}

TEST(Png, RefusesAPathThatCannotBeWritten) {
  EXPECT_FALSE(headless_save_png("/nonexistent-dir/frame.png"));
}

}  // namespace
