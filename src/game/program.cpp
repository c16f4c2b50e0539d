#include "game/program.h"

#include "game/continuing.h"
#include "game/main_loop.h"
#include "game/online_play.h"
#include "game/playback.h"
#include "game/recording.h"
#include "kit/poll.h"
#include "rules/state.h"

int skrandel_main(const GameOptions& options) {
  if (!options.replay.empty()) return play_back_in_window(options.replay);
  recording_configure(options);
  online_configure(options);
  if (game_startup() != 0) return 1;
  online_send_waiting_games(game.hof_dir);
  bool continued = continue_left_game();
  do {
    if (continued) {
      play_continued_game();
    } else {
      play_game();
    }
    continued = false;
    end_game();
    // A game caught just before a window close or a signal is over and counted; no other begins.
  } while (game.mode == Mode::GameOver && !kit_quit_requested());
  game_shutdown();
  return 0;
}
