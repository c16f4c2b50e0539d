// The board of the day online (--server): each finished board-of-the-day game sent, with the
// board shown after it; the games that could not go sent at the next start. The browser
// build has its own client in the page, and none of this.
#pragma once
#include <optional>
#include <string>

#include "game/options.h"

void online_play_configure(const GameOptions& options);
// At start-up: the games still waiting in the replays folder.
void online_play_send_waiting_games(const std::optional<std::string>& hof_dir);
// After a game: the replay goes under the name (code page 437, as typed in the hall of fame),
// and the board of its day shows on a card. Nothing without a server or a daily game.
void online_play_after_game(const std::string& daily_replay, const char* name,
                            const std::optional<std::string>& hof_dir);
// --board: the board as a table on stdout; 0, or 2 with one line on stderr.
int online_play_board_to_console(const std::string& server, const std::string& day);
