// Closing the window (or SIGINT, SIGTERM, SIGHUP) from every place the program waits ends it
// through the normal shut-down: exit status 0 and the hall of fame written.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "game/program.h"
#include "halloffame/hof_file.h"
#include "hosts/headless/host_headless.h"
#include "rules/state.h"
#include "support/capture_scene.h"

namespace {

// The starting values double as failure marks: status stays -1 until program_main returns, and
// section0 stays all zero unless the file had its full size and was decoded.
struct ProgramRun {
  int status = -1;
  std::vector<uint8_t> file;
  HallOfFame section0{};
};

// Runs the whole program in this process, in a fresh folder. The script only queues events;
// program_main then meets them as it waits, so it must be queued first. The checks here are EXPECT
// because a gtest ASSERT cannot be used in a function that returns a value.
ProgramRun run_program(const std::function<void()>& script) {
  char dir[] = "/tmp/skrandel-quit-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  setenv("CDTMP", dir, 1);
  EXPECT_EQ(chdir(dir), 0);
  headless_set_data_dir(SKRANDEL_SOURCE_DIR "/data");
  headless_set_calendar_seconds(1766000000);
  script();
  ProgramRun run;
  testing::internal::CaptureStdout();  // the bells, should a file step fail
  run.status = program_main();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  std::ifstream in(std::string(dir) + "/skran.hof", std::ios::binary);
  run.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (run.file.size() == static_cast<size_t>(hof_file_bytes)) {
    hof_decode_section(run.file.data(), run.section0);
  }
  return run;
}

// A failing ASSERT leaves only this helper, so the calling test still goes on to its own checks.
void expect_saved(const ProgramRun& run) {
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.file.size(), static_cast<size_t>(hof_file_bytes));
  EXPECT_NE(run.section0.created, 0) << "the record was never written";
  // Only the first section is ever filled; every byte after it must still be zero.
  EXPECT_EQ(std::vector<uint8_t>(run.file.begin() + hof_section_bytes, run.file.end()),
            std::vector<uint8_t>(hof_section_bytes, 0));
}

// One place to quit from. The text in where becomes part of the test's name, so it must be unique
// and hold only letters, digits or underscores.
struct QuitCase {
  const char* where;
  std::function<void()> script;
  int32_t best_score;  // what the table holds afterwards
  Mode ends_in = Mode::Quit;
};

class QuitFrom : public testing::TestWithParam<QuitCase> {};

TEST_P(QuitFrom, EndsThroughTheShutDownWithTheRecordWritten) {
  const ProgramRun run = run_program(GetParam().script);
  expect_saved(run);
  EXPECT_EQ(run.section0.entries[0].score, GetParam().best_score);
  // A best score of 0 stands for no finished game: 500 expects one game counted, 0 expects none.
  EXPECT_EQ(run.section0.games_played, GetParam().best_score != 0 ? 1 : 0);
  EXPECT_EQ(game.mode, GetParam().ends_in);
}

const QuitCase quit_cases[] = {
    {"TheStartUpReveal", [] { headless_quit(300); }, 0},
    {"Play", [] { headless_quit(3000); }, 0},
    {"TheAboutCard", [] { headless_key(3000, 'a'), headless_quit(500); }, 0},
    {"TheBestCard", [] { headless_key(3000, 'b'), headless_quit(500); }, 0},
    {"TheCardCard", [] { headless_key(3000, 'c'), headless_quit(500); }, 0},
    // Caught: the game is over, and counted and ranked however the program ends next.
    {"TheCaughtPlayersWait",
     [] {
       // Each delay counts from the event before it: the capture is arranged at 3000, the key
       // follows 100 later and the quit 800 after that.
       headless_call(3000, [] { arrange_capture(500); }), headless_key(100, ' '),
           headless_quit(800);
     },
     500, Mode::GameOver},
    {"SignalDuringPlay", [] { headless_call(3000, [] { raise(SIGTERM); }); }, 0},
#ifdef SIGHUP  // Windows has none
    {"HangUpDuringPlay", [] { headless_call(3000, [] { raise(SIGHUP); }); }, 0},
#endif
};

INSTANTIATE_TEST_SUITE_P(Waits, QuitFrom, testing::ValuesIn(quit_cases),
                         [](const testing::TestParamInfo<QuitCase>& p) { return p.param.where; });

// No Escape clears the offered name first, so Z, e and d are appended to it. No Enter is sent
// either: the quit itself has to keep the text typed so far, both in the entry and as the last
// name.
TEST(QuitFromTheNameEntry, KeepsTheNameAsTyped) {
  const ProgramRun run = run_program([] {
    headless_call(3000, [] { arrange_capture(500); });
    headless_key(100, ' ');  // stay: caught
    headless_key(800, 'x');  // answer the caught player's wait: the Best card and its editor
    headless_key(800, 'Z');
    headless_key(100, 'e');
    headless_key(100, 'd');
    headless_quit(300);
  });
  expect_saved(run);
  EXPECT_EQ(run.section0.entries[0].score, 500);
  EXPECT_STREQ(run.section0.entries[0].name, "Hallorin - ZombrinZed");
  EXPECT_STREQ(run.section0.last_name, "Hallorin - ZombrinZed");
  EXPECT_EQ(run.section0.games_played, 1);
}

}  // namespace
