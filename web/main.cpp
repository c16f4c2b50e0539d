// The program in a web page. ASYNCIFY keeps the runtime alive after main returns, so the end
// is forced: that is what tells the page (Module.onExit) to save and offer another game.
#include <emscripten.h>

#include "game/main_loop.h"

int main() { emscripten_force_exit(skrandel_main()); }
