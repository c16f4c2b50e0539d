// The Best card's hall of fame, with the new entry's name typed in place.
#pragma once

void screen_hof_show(int place);  // place 1 .. 10 is the new entry; 0 for none
