// The settings a player keeps between runs: Quiet, and the window's scale and full screen.
#pragma once
#include <string>
#include <string_view>

struct KeptSettings {
  bool quiet = false;
  bool full_screen = false;
  int scale = 0;  // a whole multiple of 640 x 480; 0 lets the window fit the screen
};

// The file's settings (settings.txt in the config folder). A file that is not there gives the
// defaults; a damaged one too, with one line on stderr, and it is written anew at once.
KeptSettings settings_load();
void settings_save(const KeptSettings& settings);

// The file's text, and back: false with the problem (naming the line) for a damaged text.
bool settings_parse(std::string_view text, KeptSettings& settings, std::string& problem);
std::string settings_text(const KeptSettings& settings);
