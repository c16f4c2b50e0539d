// The program in a web page. ASYNCIFY keeps the runtime alive after main returns, so the end
// is forced: that is what tells the page (Module.onExit) to save and offer another game. The
// page passes what its address asks for (a seed, the board of the day, a replay) as arguments.
#include <emscripten.h>

#include "command_line.h"
#include "game/main_loop.h"
#include "game/program.h"

int main(int argc, char** argv) {
  CommandLine command = parse_command_line(argc, argv);
  if (command.action != CommandAction::Play) command = parse_command_line({});
  emscripten_force_exit(program_main(command.game));
}
