// The start and the end of a level.
#pragma once

void start_level();
void end_level();
