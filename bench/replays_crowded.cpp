// What a crowded replays folder costs the game: FILES empty files named like finished games
// (1,000 of another account's removed every replay of a player's; 300,000 stalled the end of
// a game 2.5 s before the table was written). Times, in a folder of its own: finishing a game
// (which no longer reads the folder), the trim (after the table's save), and the look for
// games waiting to be counted (at every start).
// Usage: replays_crowded [FILES]   (default 300000); prints one line.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "replay/replay_format.h"
#include "replay/replay_store.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 300000;
  char dir[] = "/tmp/skrandel-replays-crowded-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string replays = std::string(dir) + "/replays";
  std::filesystem::create_directory(replays);
  for (int n = 0; n < files; ++n) {
    std::ofstream(replays + "/9999-12-31_235959_L1_S0-" + std::to_string(n) + ".skr");
  }
  Replay header;
  header.started_s = 1766000000;
  ReplayWriter writer;
  writer.begin(replays, header);
  ReplayItem stay;
  stay.command = TurnCommand::Stay;
  writer.add(stay);
  writer.checkpoint({ReplayEnd::CutShort, 1, 0, 0});
  Clock::time_point start = Clock::now();
  writer.finish({ReplayEnd::Over, 1, 10, 1}, true);
  const double finish_ms = ms_since(start);
  start = Clock::now();
  writer.tidy_folder();
  const double trim_ms = ms_since(start);
  start = Clock::now();
  const size_t waiting = replay_unsaved_games(replays).size();
  const double look_ms = ms_since(start);
  std::printf(
      "%d files: the game finished in %.2f ms, the trim after the save %.0f ms, the look for "
      "games waiting %.0f ms (%zu found)\n",
      files, finish_ms, trim_ms, look_ms, waiting);
  std::filesystem::remove_all(dir);
  return waiting == 1 ? 0 : 1;
}
