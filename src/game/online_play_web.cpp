// The page sends its games itself.
#include "game/online_play.h"

void online_play_configure(const GameOptions&) {}
void online_play_send_waiting_games(const std::optional<std::string>&) {}
void online_play_after_game(const std::string&, const char*, const std::optional<std::string>&) {}
// The same status as a board that could not be read, but with no line on stderr.
int online_play_board_to_console(const std::string&, const std::string&) { return 2; }
