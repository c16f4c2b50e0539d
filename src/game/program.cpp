#include "game/program.h"

#include "game/continuing.h"
#include "game/key_bindings.h"
#include "game/main_loop.h"
#include "game/online_play.h"
#include "game/playback.h"
#include "game/recording.h"
#include "game/settings.h"
#include "kit/poll.h"
#include "rules/state.h"
#include "system/host.h"

namespace {

// The command line wins over what was kept; what it does not say comes from the file.
void take_kept_settings() {
  const KeptSettings kept = settings_load();
  HostWindowOptions window = host_window_state();
  window.full_screen = window.full_screen || kept.full_screen;
  if (window.scale == 0) window.scale = kept.scale;
  host_set_window_options(window);
  game.quiet = kept.quiet;
}

}  // namespace

int program_main(const GameOptions& options) {
  if (!options.replay.empty()) return playback_in_window(options.replay);
  if (options.keep_settings) {
    take_kept_settings();
    key_bindings_load();
  }
  recording_configure(options);
  online_play_configure(options);
  if (game_startup() != 0) return 1;
  settings_keep_from_now(options.keep_settings);
  online_play_send_waiting_games(game.hof_dir);
  bool continued = continuing_left_game();
  do {
    if (continued) {
      game_play_continued();
    } else {
      game_play();
    }
    continued = false;
    game_end();
    // A game caught just before a window close or a signal is over and counted; no other begins.
  } while (game.mode == Mode::GameOver && !kit_quit_requested());
  settings_keep_current();
  settings_keep_from_now(false);
  game_shutdown();
  return 0;
}
