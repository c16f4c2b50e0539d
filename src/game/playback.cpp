#include "game/playback.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "game/main_loop.h"
#include "game/play_input.h"
#include "input/keyboard.h"
#include "input/keys.h"
#include "kit/poll.h"
#include "replay/check_replay.h"
#include "replay/replay_player.h"
#include "rules/commands.h"
#include "rules/report.h"
#include "rules/state.h"
#include "rules/turns.h"
#include "screens/board_render.h"
#include "screens/main_screen.h"
#include "system/host.h"
#include "ui/pointer.h"
#include "ui/tunes.h"
#include "ui/widgets.h"

namespace {

constexpr int default_pace_ms = 300;
constexpr int fastest_pace_ms = 20;
constexpr int slowest_pace_ms = 2400;
constexpr int caught_shown_ms = 1500;
constexpr int key_check_ms = 20;  // how often a paced wait looks at the keys

struct Pace {
  int pace_ms = default_pace_ms;
  bool paused = false;
};

Pace playback;

// The controls; false when the player ended the playback.
bool answer_key(int code, bool& step) {
  switch (code) {
    case key::escape:
      return false;
    case ' ':
      playback.paused = !playback.paused;
      break;
    case key::right:
      step = true;
      break;
    case '+':
    case '=':
      playback.pace_ms = std::max(fastest_pace_ms, playback.pace_ms / 2);
      break;
    case '-':
      playback.pace_ms = std::min(slowest_pace_ms, playback.pace_ms * 2);
      break;
    default:
      break;
  }
  return true;
}

// Until the next command is due (or stepped to); false when the playback is to end.
bool wait_for_next_command() {
  const uint64_t due_ms = kit_now_ms() + static_cast<uint64_t>(playback.pace_ms);
  for (;;) {
    if (kit_quit_requested()) return false;
    bool step = false;
    while (kbd_key_waiting()) {
      if (!answer_key(ui_read_bios_key(), step)) return false;
    }
    if (step) return true;
    if (playback.paused) {
      kit_poll(true);
      continue;
    }
    const uint64_t now_ms = kit_now_ms();
    if (now_ms >= due_ms) return true;
    kit_wait_until_ms(std::min<uint64_t>(due_ms, now_ms + key_check_ms));
  }
}

// An aid's button goes down as its command is carried out; a Sonic one only while a
// Screwdriver is left.
void show_pressed(const GivenCommand& given) {
  const std::optional<Aid> aid = command_aid_of(given.command);
  if (!aid || (*aid == Aid::Sonic && game.sonic_count == 0)) return;
  ui_group_draw_button(aid_group, static_cast<int>(*aid), Press::Down);
}

// The screen's report, but a capture is shown for a while instead of waiting for a key.
class PlaybackReport final : public Report {
 public:
  void square(int x, int y, Picture picture) override { screen().square(x, y, picture); }
  void status(StatusField field) override { screen().status(field); }
  void points_scored() override { screen().points_scored(); }
  void aid_released(Aid aid) override { screen().aid_released(aid); }
  void sonic_latched(bool empty_handed) override { screen().sonic_latched(empty_handed); }
  void blast_shown() override { screen().blast_shown(); }
  void level_clearing() override { screen().level_clearing(); }
  void level_ready() override { screen().level_ready(); }
  void player_caught(bool in_last_stand) override {
    if (in_last_stand) screen().aid_released(Aid::LastStand);
    ui_tune_cue(Tune::Caught);
    kit_wait_until_ms(kit_now_ms() + caught_shown_ms);
  }

 private:
  static Report& screen() { return screen_report(); }
};

PlaybackReport playback_report;

void wait_for_escape() {
  for (;;) {
    if (kit_quit_requested()) return;
    while (kbd_key_waiting()) {
      if (ui_read_bios_key() == key::escape) return;
    }
    kit_poll(true);
  }
}

std::string file_name_of(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The recording as the source of the turn loop, at the player's pace.
class RecordingShown final : public CommandSource {
 public:
  RecordingShown(ReplayCursor& cursor, std::string name, int length)
      : cursor_(cursor), name_(std::move(name)), length_(length) {
    show_turn_in_title();
  }

  bool level_ends_before_turn() override {
    if (!kit_quit_requested()) return false;
    game.mode = Mode::Quit;
    return true;
  }

  std::optional<GivenCommand> next_command() override {
    if (!wait_for_next_command()) {
      ended = true;
      game.mode = Mode::Quit;
      return std::nullopt;
    }
    GivenCommand given;
    if (!cursor_.take_command(given)) {
      game.mode = Mode::Quit;  // the recording was cut short here
      return std::nullopt;
    }
    show_pressed(given);
    return given;
  }

  void player_turn_done() override {
    if (game.player_x != game.prev_x || game.player_y != game.prev_y) play_input_draw_player_move();
  }

  void grindles_moved(bool /*over*/) override {
    ++turns_;
    show_turn_in_title();
  }

  bool ended = false;  // Esc or a window close

 private:
  // The window says what it shows: a replay, which one, its turn and its length.
  void show_turn_in_title() const {
    const std::string title = "Skrandel - replay " + name_ + ", turn " + std::to_string(turns_) +
                              " of " + std::to_string(length_);
    host_set_title(title.c_str());
  }

  ReplayCursor& cursor_;
  std::string name_;  // the file's, without its folder
  int length_ = 0;    // the recorded game's turns
  int turns_ = 0;
};

}  // namespace

int playback_check_to_console(const std::string& path) {
  return replay_check_file(path, stdout, stderr);
}

int playback_in_window(const std::string& path) {
  const std::optional<Replay> replay = replay_load_checked(path, stderr);
  if (!replay) return check_replay_refused;
  ReplayCursor cursor(*replay);
  RecordingShown shown(cursor, file_name_of(path), replay->result.turns);
  show_draws.apart = true;
  if (game_startup(Run::Playback) != 0) return 1;
  rules_report_set(&playback_report);
  replay_watch_draws_with(&cursor);
  game_play(shown);
  replay_watch_draws_with(nullptr);
  if (!shown.ended) wait_for_escape();
  game_shutdown();
  return 0;
}
