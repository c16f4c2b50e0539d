// Whether a game that was left waits for the next start to continue it.
#pragma once

bool left_games_wait_to_continue();
