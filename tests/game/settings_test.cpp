// The settings and keys a player keeps in the config folder: read at the start, the settings
// written back at the end, a damaged file told in one line and left for the defaults.
#include "game/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "game/key_bindings.h"
#include "game/options.h"
#include "game/program.h"
#include "hosts/headless/host_headless.h"
#include "input/keys.h"
#include "rules/state.h"
#include "system/host.h"

namespace {

namespace fs = std::filesystem;

// One settings text with its expected outcome. The read values are compared only when ok is true,
// and problem_names only when it is false.
struct SettingsCase {
  const char* text;
  bool ok;
  KeptSettings read;
  const char* problem_names;  // a part of the problem, when refused
};

TEST(Settings, TheFileReadsOrIsRefusedNamingItsLine) {
  const SettingsCase cases[] = {
      {"quiet = yes\nfull_screen = yes\nscale = 3\n", true, {true, true, 3}, ""},
      {"# mine\n\n  scale=2  \r\n", true, {false, false, 2}, ""},
      {"", true, {}, ""},
      {"quiet = yes\nquiet = perhaps\n", false, {}, "line 2"},
      {"volume = 3\n", false, {}, "line 1"},
      {"scale = 11\n", false, {}, "line 1"},
      {"scale = -1\n", false, {}, "line 1"},
      {"quiet\n", false, {}, "line 1"},
  };
  for (const SettingsCase& c : cases) {
    // Every field starts away from its default, so a field the text leaves out must be reset by
    // the parse. With "scale=2", quiet starts true here and has to come back false.
    KeptSettings read{true, true, 7};
    std::string problem;
    SCOPED_TRACE(c.text);
    ASSERT_EQ(settings_parse(c.text, read, problem), c.ok) << problem;
    if (c.ok) {
      EXPECT_EQ(read.quiet, c.read.quiet);
      EXPECT_EQ(read.full_screen, c.read.full_screen);
      EXPECT_EQ(read.scale, c.read.scale);
    } else {
      EXPECT_NE(problem.find(c.problem_names), std::string::npos) << problem;
    }
  }
  // Round trip: what settings_text writes, settings_parse must read back. The two flags differ so
  // that swapping them would show.
  const KeptSettings written{true, false, 4};
  KeptSettings back;
  std::string problem;
  ASSERT_TRUE(settings_parse(settings_text(written), back, problem)) << problem;
  EXPECT_TRUE(back.quiet && !back.full_screen && back.scale == 4);
}

// One keys text; problem_names is the part of the message that must name the offending line.
struct KeysCase {
  const char* text;
  const char* problem_names;  // "" when taken
};

TEST(Keys, AFileIsTakenWholeOrRefusedNamingItsLine) {
  // Each text has one bad line: an unknown command, a key given twice, a key another command still
  // holds, an unknown key name, or no key at all.
  const KeysCase refused[] = {
      {"jump = j\n", "line 1"},
      {"up = w\nleft = w\n", "line 2"},
      {"down = s\n", "line 1"},  // the Sonic Screwdriver's
      {"# left-handed\nup = nosuchkey\n", "line 2"},
      {"teleport =\n", "line 1"},
  };
  for (const KeysCase& c : refused) {
    std::string problem;
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(key_bindings_apply(c.text, problem));
    EXPECT_NE(problem.find(c.problem_names), std::string::npos) << problem;
    EXPECT_EQ(key_bindings_command_of('t'), KeyCommand::Teleport) << "the defaults stay";
    // Shows that nothing is applied by halves. In the second text "up = w" is good by itself, and
    // a line replaces its command's default keys, so had it been kept the up arrow would no longer
    // mean Up.
    EXPECT_EQ(key_bindings_command_of(key::up), KeyCommand::Up);
  }

  // The left-handed layout of docs/SETTINGS.md.
  std::string problem;
  // Here s goes to Stay before a later line moves Sonic to v, and the text is still accepted.
  // Clashes are therefore judged on the finished layout, not line by line; "down = s" alone was
  // refused above because Sonic kept its s.
  EXPECT_TRUE(key_bindings_apply(
      "up_left = q\nup = w\nup_right = e\nleft = a\nstay = s space\nright = d\n"
      "down_left = z\ndown = x\ndown_right = c\nexit = escape\nquiet = m\nabout = i\n"
      "sonic = v\ncard = k\n",
      problem))
      << problem;
  EXPECT_EQ(key_bindings_command_of('s'), KeyCommand::Stay);
  EXPECT_EQ(key_bindings_command_of('e'), KeyCommand::UpRight);

  // Applied straight after the left-handed layout, yet s means Sonic again below. Each accepted
  // text starts from the defaults and not from the bindings in force.
  ASSERT_TRUE(key_bindings_apply("teleport = x\nup = w K page_up\nup_right = 9\n", problem))
      << problem;
  EXPECT_EQ(key_bindings_command_of('x'), KeyCommand::Teleport);
  // Letter case does not matter, either in the key pressed (X for x) or in the file (K answers to
  // k below).
  EXPECT_EQ(key_bindings_command_of('X'), KeyCommand::Teleport);
  EXPECT_EQ(key_bindings_command_of('t'), KeyCommand::None);
  EXPECT_EQ(key_bindings_command_of('w'), KeyCommand::Up);
  EXPECT_EQ(key_bindings_command_of('k'), KeyCommand::Up);
  EXPECT_EQ(key_bindings_command_of(key::page_up), KeyCommand::Up);
  EXPECT_EQ(key_bindings_command_of(key::up), KeyCommand::None)
      << "the line takes the place of the defaults";
  EXPECT_EQ(key_bindings_command_of('s'), KeyCommand::Sonic) << "commands not named keep theirs";
  // The bindings are shared by the whole process, so they are put back for the tests that follow.
  key_bindings_reset();
}

// The whole program with a config folder of its own.
class KeptInTheConfigFolder : public ::testing::Test {
 protected:
  // Everything the program looks up outside itself is set before a run: the config folder, the
  // folder for its other files, the data folder and the clock.
  void SetUp() override {
    char made[] = "/tmp/skrandel-config-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    dir_ = fs::absolute(made).string();
    // The config folder on either system.
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    setenv("APPDATA", (dir_ + "/config").c_str(), 1);
    setenv("CDTMP", dir_.c_str(), 1);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // The tests write their files before the program starts, and an ofstream does not create
    // missing folders.
    fs::create_directories(dir_ + "/config/skrandel");
    headless_reset();
    headless_set_data_dir(SKRANDEL_SOURCE_DIR "/data");
    headless_set_calendar_seconds(1766000000);
  }
  // The order matters: the process steps out of dir_ before removing it, since some systems refuse
  // to delete the current folder. The bindings are reset because a run may have loaded a keys.txt.
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("APPDATA");
    key_bindings_reset();
    ASSERT_EQ(chdir("/"), 0);
    fs::remove_all(dir_);
  }
  std::string file(const char* name) const { return dir_ + "/config/skrandel/" + name; }
  void write(const char* name, const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the text is on disk when this
    // returns. Binary mode keeps the line ends as given.
    std::ofstream(file(name), std::ios::binary) << text;
  }
  std::string read(const char* name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The program as its own command line starts it, with the script given; its stderr.
  std::string run(HostWindowOptions window, const std::function<void()>& script) {
    // The window options stand for what the command line asked for and must be set before
    // program_main. Events may also be queued before calling run, as the tests below do with an
    // empty script.
    host_set_window_options(window);
    script();
    GameOptions options;
    // Has to be switched on here for the run to use the config folder.
    options.keep_settings = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(program_main(options), 0);
    return testing::internal::GetCapturedStderr();
  }
  std::string dir_;
};

// The values are sampled in mid-run, before q is pressed. The file starts with quiet on, q turns
// it off, and the end of the run writes that with full screen and scale 3 unchanged.
TEST_F(KeptInTheConfigFolder, SettingsComeBackAndAreWrittenAtTheEnd) {
  write("settings.txt", "quiet = yes\nfull_screen = yes\nscale = 3\n");
  bool quiet_at_start = false;
  HostWindowOptions window_at_start;
  headless_call(3000, [&] {
    quiet_at_start = game.quiet;
    window_at_start = host_window_state();
  });
  headless_key(10, 'q');  // sound on again
  headless_key(500, key::escape);
  EXPECT_EQ(run({}, [] {}), "");
  EXPECT_TRUE(quiet_at_start);
  EXPECT_TRUE(window_at_start.full_screen);
  EXPECT_EQ(window_at_start.scale, 3);
  EXPECT_EQ(read("settings.txt"), settings_text(KeptSettings{false, true, 3}));
}

// A page closed with its tab, or a killed program, never reaches the end of the run.
TEST_F(KeptInTheConfigFolder, QuietIsWrittenAsItChanges) {
  // Read 500 after the key while the program is still running, so the write at the end cannot be
  // what is seen. The scale of 2 in the expected text comes from the window options passed to run.
  std::string after_toggle;
  headless_key(3000, 'q');
  headless_call(500, [&] { after_toggle = read("settings.txt"); });
  headless_key(10, key::escape);
  EXPECT_EQ(run({false, 2}, [] {}), "");
  EXPECT_EQ(after_toggle, settings_text(KeptSettings{true, false, 2}));
}

// Two copies of the program (two tabs of a page): one that changed nothing keeps what the
// other wrote meanwhile.
TEST_F(KeptInTheConfigFolder, ARunThatChangedNothingWritesNothing) {
  write("settings.txt", "quiet = yes\n");
  // Plays the other copy by replacing the file in mid-run. If this run wrote its own settings at
  // the end, "quiet = yes" would come back and the scale line would be lost.
  headless_call(3000, [&] { write("settings.txt", "scale = 2\n"); });
  headless_key(10, key::escape);
  EXPECT_EQ(run({}, [] {}), "");
  EXPECT_EQ(read("settings.txt"), "scale = 2\n");
}

// The file asks for scale 3 and the window options for 2; the window must open at 2.
TEST_F(KeptInTheConfigFolder, TheCommandLineWinsOverTheFile) {
  write("settings.txt", "scale = 3\n");
  HostWindowOptions window_at_start;
  headless_call(3000, [&] { window_at_start = host_window_state(); });
  headless_key(10, key::escape);
  EXPECT_EQ(run({false, 2}, [] {}), "");
  EXPECT_EQ(window_at_start.scale, 2);
}

// The first line is good and the second is not. The good one is dropped as well: the defaults
// apply, and the file already holds them while the program runs.
TEST_F(KeptInTheConfigFolder, ADamagedSettingsFileIsToldOnceAndWrittenAnewWhole) {
  write("settings.txt", "quiet = yes\nscale = huge\n");
  std::string during;
  bool quiet_at_start = true;
  headless_call(3000, [&] {
    during = read("settings.txt");
    quiet_at_start = game.quiet;
  });
  headless_key(10, key::escape);
  const std::string err = run({}, [] {});
  // The first newline is also the last character, so there is exactly one line. An empty text
  // would pass too, as npos equals size() - 1 when the size is 0; the next check rules that out.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  EXPECT_NE(err.find("settings.txt"), std::string::npos) << err;
  EXPECT_EQ(during, settings_text(KeptSettings{})) << "written anew at once";
  EXPECT_FALSE(quiet_at_start) << "the defaults";
}

// Three whole runs in one process. The last expects t to teleport although the run before had
// moved Teleport to x, so bindings from an earlier run must not linger when the file is refused.
TEST_F(KeptInTheConfigFolder, ThePlayersKeysPlayAndABadFileLeavesTheDefaults) {
  struct Run {
    const char* keys;
    uint16_t pressed;
    bool teleports;
    bool told;
  };
  const Run runs[] = {
      {"# a keyboard without a keypad\nteleport = x\n", 'x', true, false},
      {"teleport = x\n", 't', false, false},
      {"teleport = x\nwarp = y\n", 't', true, true},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.keys);
    // SetUp prepared the host for one run only, so each pass repeats its steps before queuing new
    // events.
    headless_reset();
    headless_set_data_dir(SKRANDEL_SOURCE_DIR "/data");
    headless_set_calendar_seconds(1766000000);
    write("keys.txt", r.keys);
    int x_before = -1, y_before = -1;
    bool moved = false;
    headless_call(3000, [&] {
      x_before = game.player_x;
      y_before = game.player_y;
    });
    headless_key(10, r.pressed);
    // Compared with the place noted just before the key. A change in either coordinate counts, as
    // a teleport may keep one of them.
    headless_call(500, [&] { moved = game.player_x != x_before || game.player_y != y_before; });
    headless_key(10, key::escape);
    const std::string err = run({}, [] {});
    EXPECT_EQ(moved, r.teleports);
    if (r.told) {
      EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
      EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
