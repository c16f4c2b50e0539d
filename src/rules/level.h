// The start and the end of a level.
#pragma once

void level_start();
void level_end();
