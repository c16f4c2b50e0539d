// The Best card's hall of fame, with the new entry's name typed in place.
#pragma once

#include <string>

#include "ui/line_editor.h"

// place 1 .. 10 is the new entry (its row shown white, its name then typed in); 0 for none.
void screen_hof_show(int place);  // drawn, then the name typed in
void screen_hof_draw(int place);
// The name typed in and the table saved; typed hears the name and its cursor after each key.
void screen_hof_enter_name(int place, const LineEdited& typed = {});
// The card's words, for a host that lays them out itself (see host_card_text): its title, the
// motto, the table with a row of headings, the statistics. While a name is typed, typed holds
// it and caret where the next character goes; null when none is.
std::string screen_hof_words(int place, const char* typed = nullptr, int caret = 0);
