/*
 * Sends finished games to a board's server and reads boards back, by chaining request builder,
 * HTTP exchange and answer reader. A game needs the name's token first: it is looked up in the
 * token file, or obtained by registering and stored before the replay goes out. Waiting games pass
 * through the same path, and the verdict decides whether the mark comes off and whether the batch
 * goes on.
 */
#include "online/board_client.h"

#include "online/player_tokens.h"
#include "system/diagnostics.h"

namespace {

// Marked try_later with no_server left false, so a local failure keeps the game's mark and does
// not stop a batch.
ServerReply local_trouble(const std::string& problem) {
  return ServerReply{ServerVerdict::try_later, problem};
}

// A taken name, a bad token or a missing answer is not settled: the game keeps its mark.
bool settled(ServerVerdict verdict) {
  return verdict == ServerVerdict::done || verdict == ServerVerdict::refused;
}

// Cuts at the last separator of either kind, so "a/b\c" gives "c"; a path without one comes back
// whole.
std::string file_name_of(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

SentGame online_send_game(const std::string& base, const std::string& token_path,
                          const std::string& name, const std::vector<uint8_t>& replay) {
  SentGame sent;
  std::string token;
  std::string problem;
  // A token file that cannot be read ends the send here. Going on with an empty token would try to
  // register a name that may already have one.
  if (!online_find_token(token_path, base, name, token, problem)) {
    sent.reply = local_trouble(problem);
    return sent;
  }
  if (token.empty()) {
    sent.reply = online_read_registration(
        online_http_exchange(online_registration_request(base, name)), token);
    if (sent.reply.verdict == ServerVerdict::name_taken) {
      sent.reply.problem = "the name '" + name + "' is another player's on " + base + " (" +
                           sent.reply.problem + ")";
    }
    if (sent.reply.verdict != ServerVerdict::done) return sent;
    // A token that cannot be kept would leave the name registered and lost: say so.
    if (!online_keep_token(token_path, base, name, token, problem)) {
      sent.reply = local_trouble("the token for '" + name + "' cannot be kept: " + problem);
      return sent;
    }
  }
  sent.reply = online_read_submission(
      online_http_exchange(online_submission_request(base, token, replay)), sent.submission);
  return sent;
}

SentGame online_send_waiting_game(const std::string& base, const std::string& token_path,
                                  const WaitingGame& waiting) {
  SentGame sent;
  std::vector<uint8_t> replay;
  std::string problem;
  if (waiting.name.empty()) {
    sent.reply = local_trouble("no name was typed for it in the hall of fame");
    return sent;
  }
  const std::string now = online_waiting_replay_now(waiting.replay_path);
  if (now.empty()) {
    sent.reply = local_trouble(waiting.replay_path + ": gone, so it cannot be sent");
    return sent;
  }
  if (!online_read_replay_file(now, replay, problem)) {
    sent.reply = local_trouble(problem);
    return sent;
  }
  sent = online_send_game(base, token_path, waiting.name, replay);
  // The replay was read from the path found above, but the mark is removed by the path the game is
  // listed under.
  if (settled(sent.reply.verdict)) online_unmark_waiting(waiting.replay_path);
  return sent;
}

// With five games, where the first is done, the second refused and the third finds no server, this
// answers 1; the last three keep their marks and the final two are not tried.
int online_send_waiting_games(const std::string& base, const std::string& token_path,
                              const std::string& replays_folder) {
  std::vector<std::string> problems;
  const std::vector<WaitingGame> games = online_waiting_games(replays_folder, problems);
  for (const std::string& problem : problems) report_problem(problem);
  int went = 0;
  for (const WaitingGame& waiting : games) {
    const SentGame sent = online_send_waiting_game(base, token_path, waiting);
    if (sent.reply.verdict == ServerVerdict::done) {
      ++went;
      continue;
    }
    const std::string file = file_name_of(waiting.replay_path);
    if (sent.reply.verdict == ServerVerdict::refused) {
      report_problem("the board refused the game " + file + ": " + sent.reply.problem);
      continue;
    }
    report_problem("the game " + file + " waits to be sent: " + sent.reply.problem);
    if (sent.reply.no_server) break;
  }
  return went;
}

ServerReply online_fetch_board(const std::string& base, const std::string& day,
                               std::vector<BoardRow>& rows, int limit) {
  return online_read_board(online_http_exchange(online_board_request(base, day, limit)), rows);
}
