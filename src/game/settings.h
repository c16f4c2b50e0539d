// The settings a player keeps between runs: Quiet, and the window's scale and full screen.
#pragma once
#include <string>
#include <string_view>

struct KeptSettings {
  bool quiet = false;
  bool full_screen = false;
  int scale = 0;  // a whole multiple of 640 x 480; 0 lets the window fit the screen
  bool operator==(const KeptSettings&) const = default;
};

// The file's settings (settings.txt in the config folder). A file that is not there gives the
// defaults; a damaged one too, with one line on stderr, and it is written anew at once.
KeptSettings settings_load();
void settings_save(const KeptSettings& settings);

// While the program's own run keeps its settings (tests and playbacks keep none), what is in
// force (Quiet, the window's scale and full screen) is written at the end of the run, and as
// Quiet changes: a page closed with its tab, or a killed program, never reaches that end.
// Only what differs from the file as last read or written: a second copy of the program (a
// second tab) that changed nothing leaves what the first wrote meanwhile.
void settings_keep_from_now(bool keep);
void settings_keep_current();

// The file's text, and back: false with the problem (naming the line) for a damaged text.
bool settings_parse(std::string_view text, KeptSettings& settings, std::string& problem);
std::string settings_text(const KeptSettings& settings);
