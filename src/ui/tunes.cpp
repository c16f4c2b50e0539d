#include "ui/tunes.h"

#include "rules/state.h"
#include "sound/speaker.h"

const char* const tune_table[tune_count] = {
    "MB mn t255 O1 C64",
    "mb mn t150 o1 l2 aa l8 a l2 a o2 l3 c o1 l8 b l4 b a a a- a..",
    "MB mn t140 O3 L16 G >C E G4 E G1",
    "mb ml t220 l2 o2 dcf l4 g o3 c o2 l2 a l4 g o3 c o2 l2 afgdc.",
    "MB MN T255 L2 A L2 A L4 G F+ L2 F+ L4 F F+ L1 F+",
};

void ui_tune_cue(Tune tune) {
  const int k = static_cast<int>(tune);
  if (k < 0 || k >= tune_count) return;
  if (game.quiet) return;
  sound_reset_settings();  // a tune that names no octave must not take the last tune's
  sound_play(tune_table[k], 1);
}
