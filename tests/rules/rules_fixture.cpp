/*
 * Collects the squares the rules report, so that a test can compare them, and resets the game and
 * the board. A test calls start_rules() first, which also stops recording, and note_draws() right
 * before the action it checks.
 */
#include "rules_fixture.h"

#include "rules/report.h"

namespace {

std::vector<DrawnSquare> recorded;
bool recording = false;

// Keeps the squares; the rules' other reports show nothing here.
class SquareRecorder final : public Report {
 public:
  void square(int x, int y, Picture picture) override {
    if (recording) recorded.push_back({x, y, picture});
  }
  void status(StatusField) override {}
  void points_scored() override {}
  void aid_released(Aid) override {}
  void sonic_latched(bool) override {}
  void blast_shown() override {}
  void level_clearing() override {}
  void level_ready() override {}
  void player_caught(bool) override {}
};

SquareRecorder square_recorder;

}  // namespace

void note_draws() {
  recorded.clear();
  recording = true;
}

// A reference to the live record: the next note_draws() empties it.
const std::vector<DrawnSquare>& drawn_squares() { return recorded; }

std::string drawn_text() { return squares_as_text(recorded); }

void start_rules() {
  game = GameState{};
  board = Board{};
  recording = false;
  rules_report_set(&square_recorder);
}
