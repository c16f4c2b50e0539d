// Sending board-of-the-day games and reading boards: the API's requests over the transport,
// with the tokens and the waiting marks kept beside the hall of fame.
#pragma once
#include <string>
#include <vector>

#include "online/board_api.h"
#include "online/waiting_games.h"

struct SentGame {
  ServerReply reply;
  Submission submission;  // when done
};

// The name's token (the name registered on first use), then the replay.
SentGame online_send_game(const std::string& base, const std::string& token_path,
                          const std::string& name, const std::vector<uint8_t>& replay);

// Sends a marked game. The mark goes once the server took the game, or refused it for good;
// a game that could not go keeps it, and the reason is in the reply.
SentGame online_send_waiting_game(const std::string& base, const std::string& token_path,
                                  const WaitingGame& waiting);

// Every marked game in the folder, oldest first, each failure told on stderr; stops at the
// first that finds no server, so a dead one costs one timeout. Answers how many went.
int online_send_waiting_games(const std::string& base, const std::string& token_path,
                              const std::string& replays_folder);

ServerReply online_fetch_board(const std::string& base, const std::string& day,
                               std::vector<BoardRow>& rows, int limit = board_rows_asked);
