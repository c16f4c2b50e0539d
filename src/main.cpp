/*
 * Turns the parsed command line into a replay check, a printed board, the reply of
 * answer_command_line, or the game itself, for which the window options reach the host before
 * program_main starts.
 */
#include "command_line.h"
#include "game/main_loop.h"
#include "game/online_play.h"
#include "game/playback.h"
#include "game/program.h"
#include "system/host.h"

int main(int argc, char** argv) {
  const CommandLine command = parse_command_line(argc, argv);
  if (command.action == CommandAction::CheckReplay) {
    return playback_check_to_console(command.check_replay);
  }
  if (command.action == CommandAction::ShowBoard) {
    return online_play_board_to_console(command.game.server, command.board_day);
  }
  if (command.action != CommandAction::Play) return answer_command_line(command, stdout, stderr);
  host_set_window_options(command.window);
  return program_main(command.game);
}
