/*
 * Sends a finished daily game to a board server, then builds the card that shows the answer beside
 * the rows read back. online_play_configure must run first: it fills the one shared server
 * address, and the start-up and after-game calls return at once while that is empty. Both push
 * their exchange through while_window_waits and go on only when it has ended. The console call
 * stands apart, with the address it is given and no window polling.
 */
#include "game/online_play.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <vector>

#include "kit/cp437.h"
#include "kit/poll.h"
#include "online/board_client.h"
#include "online/player_tokens.h"
#include "replay/replay_store.h"
#include "screens/board_card.h"
#include "system/diagnostics.h"
#include "system/host.h"
#include "system/utf8.h"

namespace {

constexpr int exit_status_board_unread = 2;
constexpr int console_rows_asked = 100;
constexpr auto pump_step = std::chrono::milliseconds(20);
constexpr size_t name_max_bytes = 30;

struct Online {
  std::string server;  // the checked address, without trailing slashes; empty: offline
};

Online online;

// The exchange goes on off the main thread while the window stays alive; the game's own
// clock and its script (in tests) do not move meanwhile.
void while_window_waits(const std::function<void()>& work) {
  // The caller's locals can be captured by reference, because this function does not return before
  // the work is done.
  std::future<void> done = std::async(std::launch::async, work);
  while (done.wait_for(pump_step) != std::future_status::ready) kit_poll(false);
  // An exception thrown by the work comes out here, on the calling thread.
  done.get();
}

std::string utf8_of_cp437(const char* name) {
  std::string out;
  // Reading stops after 30 bytes even when no zero byte ends the name.
  const size_t length = strnlen(name, name_max_bytes);
  for (size_t i = 0; i < length; ++i) {
    utf8_append(out, kit_cp437_to_unicode(static_cast<uint8_t>(name[i])));
  }
  return out;
}

// What the ROM font can show of a name the server sends: '?' for the rest.
std::string cp437_of_utf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // Counts the continuation bytes the lead byte promises; -1 marks a byte from 0x80 to 0xBF,
    // which cannot start a character. For C3 A9, extra is 1, the lead leaves 3, and 3 << 6 | 0x29
    // gives 0xE9.
    const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    uint32_t code_point = extra == 0 ? lead : extra == 1 ? lead & 0x1Fu : lead & 0x0Fu;
    bool whole = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; whole && k <= extra; ++k) {
      const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      whole = (next & 0xC0) == 0x80;
      code_point = (code_point << 6) | (next & 0x3Fu);
    }
    const int byte = whole ? kit_cp437_from_unicode(code_point) : -1;
    // Control codes and 0x7f turn into '?' too, as does a character without a CP437 byte.
    out += byte >= 0x20 && byte != 0x7f ? static_cast<char>(byte) : '?';
    // A broken sequence gives up one byte only, so C3 41 becomes "?A" and the letter after the bad
    // lead survives.
    i += whole ? static_cast<size_t>(extra) + 1 : 1;
  }
  return out;
}

std::string today_utc() { return replay_stamp(host_calendar_seconds()).substr(0, 10); }

BoardCardRow card_row(const BoardRow& row, bool own) {
  return BoardCardRow{row.rank, cp437_of_utf8(row.name), row.level, row.score, row.turns, own};
}

std::string card_note(const SentGame& sent) {
  switch (sent.reply.verdict) {
    case ServerVerdict::done:
      if (sent.submission.rank > 0) {
        return "Your game is number " + std::to_string(sent.submission.rank) + " of the day.";
      }
      return "Your game is in; your best one stands on the board.";
    case ServerVerdict::name_taken:
      return "That name is another player's: the game waits.";
    case ServerVerdict::bad_token:
      return "The board does not know your token: the game waits.";
    case ServerVerdict::refused:
      return "The board refused this game.";
    case ServerVerdict::try_later:
      break;
  }
  return "The board cannot be reached: the game goes next time.";
}

// Rows are marked as the player's own only when the game was accepted; a matching name alone is
// not enough while it waits or was refused.
BoardCard board_card(const SentGame& sent, const std::string& name, const std::string& day,
                     const std::vector<BoardRow>& rows, const ServerReply& read) {
  BoardCard card;
  card.day = day;
  bool own_shown = false;
  for (const BoardRow& row : rows) {
    const bool own = sent.reply.verdict == ServerVerdict::done && online_same_name(row.name, name);
    own_shown = own_shown || own;
    card.rows.push_back(card_row(row, own));
  }
  // Below the rows asked for, the player's own game still shows, after the top ones.
  if (sent.reply.verdict == ServerVerdict::done && !own_shown && sent.submission.rank > 0) {
    const Submission& s = sent.submission;
    card.rows.push_back(card_row(BoardRow{s.rank, name, s.level, s.score, s.turns, s.id}, true));
  }
  card.note = card_note(sent);
  // Replaces the note about the rank, since the card then has no board read from the server to go
  // with it.
  if (sent.reply.verdict == ServerVerdict::done && read.verdict != ServerVerdict::done) {
    card.note = "Your game is in; the board cannot be read now.";
  }
  return card;
}

// A refusal is worded as final, any other failure as a game still waiting; success prints nothing.
void tell(const std::string& file, const SentGame& sent) {
  if (sent.reply.verdict == ServerVerdict::done) return;
  if (sent.reply.verdict == ServerVerdict::refused) {
    report_problem("the board refused the game " + file + ": " + sent.reply.problem);
  } else {
    report_problem("the game " + file + " waits to be sent: " + sent.reply.problem);
  }
}

}  // namespace

void online_play_configure(const GameOptions& options) {
  // Cleared before the check, so configuring again without a server turns sending off.
  online.server.clear();
  std::string problem;
  if (!options.server.empty() && !online_server_address(options.server, online.server, problem)) {
    report_problem(problem + "; no game is sent");
  }
}

void online_play_send_waiting_games(const std::optional<std::string>& hof_dir) {
  if (online.server.empty()) return;
  const std::string tokens = online_token_file_path(hof_dir);
  const std::string folder = replay_folder(hof_dir);
  while_window_waits([&] { online_send_waiting_games(online.server, tokens, folder); });
}

void online_play_after_game(const std::string& daily_replay, const char* name,
                            const std::optional<std::string>& hof_dir) {
  if (online.server.empty() || daily_replay.empty()) return;
  const WaitingGame waiting{daily_replay, utf8_of_cp437(name)};
  std::string problem;
  // Marked first: a game the program is killed while sending still goes next time.
  if (!online_mark_waiting(daily_replay, waiting.name, problem)) {
    // A failed mark is reported but does not stop the sending below.
    report_problem("the game cannot be kept for sending later: " + problem);
  }
  SentGame sent;
  std::vector<BoardRow> rows;
  ServerReply read;
  // Today's date is the fallback for the card. An accepted game replaces it with the board it went
  // to, which can be yesterday's when play ran past midnight UTC.
  std::string day = today_utc();
  const std::string tokens = online_token_file_path(hof_dir);
  while_window_waits([&] {
    sent = online_send_waiting_game(online.server, tokens, waiting);
    if (sent.reply.verdict == ServerVerdict::done) day = sent.submission.board;
    // With no server there, a second try would only wait as long again.
    if (!sent.reply.no_server) read = online_fetch_board(online.server, day, rows);
  });
  // Looked up after the exchange, so the message names the replay as it stands now; an empty
  // answer falls back to the path passed in.
  const std::string now = online_waiting_replay_now(daily_replay);
  const std::string shown = now.empty() ? daily_replay : now;
  const size_t slash = shown.find_last_of("/\\");
  tell(slash == std::string::npos ? shown : shown.substr(slash + 1), sent);
  screen_open_board_card(board_card(sent, waiting.name, day, rows, read));
}

// Address and day are both checked before anything is fetched, and stdout gets the table only
// after a successful read.
int online_play_board_to_console(const std::string& server, const std::string& day) {
  std::string base;
  std::string problem;
  if (!online_server_address(server, base, problem)) {
    report_problem(problem);
    return exit_status_board_unread;
  }
  if (!online_board_day_valid(day)) {
    report_problem("--board wants a day as YYYY-MM-DD, today or free, not '" + day + "'");
    return exit_status_board_unread;
  }
  std::vector<BoardRow> rows;
  const ServerReply read = online_fetch_board(base, day, rows, console_rows_asked);
  if (read.verdict != ServerVerdict::done) {
    report_problem("the board of " + day + " cannot be read from " + base + ": " + read.problem);
    return exit_status_board_unread;
  }
  std::fputs(online_board_table(rows).c_str(), stdout);
  std::fflush(stdout);
  return 0;
}
