// The recorded games of tests/replay/games, each played back as the program plays it: the
// figures and the last frame must be the ones pinned beside it. A difference is a change of
// the game's rules (tests/replay/make-games.sh records them anew when that is meant).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "replay/check_replay.h"
#include "replay_pin.h"

namespace {

struct Pinned {
  std::string file;
  std::string figures;  // "level L score S turns T"
  std::string frame;
};

std::vector<Pinned> pinned_games() {
  std::vector<Pinned> games;
  std::ifstream list(SKRANDEL_SOURCE_DIR "/tests/replay/games/games.txt");
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Pinned game;
    std::string level, score, turns, frame_word;
    std::string l, s, t;
    words >> game.file >> l >> level >> s >> score >> t >> turns >> frame_word >> game.frame;
    game.figures = l + " " + level + " " + s + " " + score + " " + t + " " + turns;
    games.push_back(game);
  }
  return games;
}

std::string path_of(const Pinned& game) {
  return SKRANDEL_SOURCE_DIR "/tests/replay/games/" + game.file;
}

class RecordedGame : public testing::TestWithParam<Pinned> {};

TEST_P(RecordedGame, PlaysBackToWhatIsPinned) {
  const Pinned& game = GetParam();
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(replay_check_file(path_of(game), out, stderr), 0);
  std::rewind(out);
  char line[128] = {};
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  std::fclose(out);
  EXPECT_EQ(std::string(line), game.figures + "\n");
  EXPECT_EQ(played_frame_hash(path_of(game)), game.frame);
}

std::string name_of(const testing::TestParamInfo<Pinned>& info) {
  std::string name = info.param.file.substr(0, info.param.file.find('.'));
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Games, RecordedGame, testing::ValuesIn(pinned_games()), name_of);

TEST(RecordedGames, TwentyOrMoreArePinned) { EXPECT_GE(pinned_games().size(), 20u); }

}  // namespace
