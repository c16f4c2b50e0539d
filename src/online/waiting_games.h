// Board-of-the-day games not sent yet: beside each such replay in replays/ lies
// <replay>.waiting, holding the name the game goes under. A game that scored is finished as
// <name>_unsaved.skr and renamed <name>.skr once the hall of fame counts it (and back, should
// that count not reach the file): its mark is <name>.skr.waiting under either name. The mark is
// made before the first try and removed once the server took the game (or refused it for good), so
// a game is never lost between the two and never marked twice.
#pragma once
#include <string>
#include <vector>

constexpr const char* waiting_suffix = ".waiting";

struct WaitingGame {
  std::string replay_path;
  std::string name;
};

std::string online_waiting_mark_path(const std::string& replay_path);
// The name the game's replay has now, of the two it may have; empty when it has neither.
std::string online_waiting_replay_now(const std::string& replay_path);

bool online_mark_waiting(const std::string& replay_path, const std::string& name,
                         std::string& problem);
void online_unmark_waiting(const std::string& replay_path);
// The marked games of the folder, oldest first. A mark whose replay is gone (the folder keeps
// its last 1,000 games) is removed, and told in problems.
std::vector<WaitingGame> online_waiting_games(const std::string& replays_folder,
                                              std::vector<std::string>& problems);
// A replay's bytes, read without following a link.
bool online_read_replay_file(const std::string& path, std::vector<uint8_t>& bytes,
                             std::string& problem);
