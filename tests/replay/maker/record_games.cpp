// Makes the recorded games of tests/replay/games by playing them: a bot chooses each command
// from what the board shows (trying its moves on a copy of the game) and types it, clicks it
// or walks it in the headless host, and the game records itself as any game does.
//   skrandel-record-games SCENARIO FOLDER   one game into FOLDER/replays
//   skrandel-record-games --pin FILE [PNG]  "level L score S turns T frame H" of a recording
//                                           (and its last frame as a picture)
//   skrandel-record-games --list            the scenarios
// tests/replay/make-games.sh runs them all.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "game/options.h"
#include "game/program.h"
#include "hosts/headless/host_headless.h"
#include "replay/check_replay.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "replay_pin.h"
#include "rules/actions.h"
#include "rules/advance.h"
#include "rules/commands.h"
#include "rules/level.h"
#include "rules/report.h"
#include "rules/state.h"
#include "screens/board_render.h"
#include "screens/main_screen.h"
#include "support/rules_state_guard.h"
#include "ui/widgets.h"

namespace {

constexpr int moves = 9;  // up-left .. down-right, stay in the middle
constexpr int step_dx[moves] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr int step_dy[moves] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
constexpr uint16_t digit_keys[moves] = {'7', '8', '9', '4', '5', '6', '1', '2', '3'};
constexpr uint16_t cursor_keys[moves] = {0x4700, 0x4800, 0x4900, 0x4B00, ' ',
                                         0x4D00, 0x4F00, 0x5000, 0x5100};

TurnCommand move_command(int k) {
  return static_cast<TurnCommand>(static_cast<int>(TurnCommand::UpLeft) + k);
}

// --- trying commands on a copy of the game ---------------------------------------------------

enum class Outcome { Caught, Cleared, GoesOn };

Outcome try_command(TurnCommand command) {
  if (!command_carry_out_given({command, false}))
    return Outcome::GoesOn;  // refused: nothing happened
  if (!state_level_goes_on(game.mode)) return Outcome::Caught;
  const bool over = advance_grindles();
  if (game.mode == Mode::GameOver) return Outcome::Caught;
  return over ? Outcome::Cleared : Outcome::GoesOn;
}

int nearest_grindle() {
  int nearest = 100;
  for (int x = 0; x < board_columns; ++x) {
    for (int y = 0; y < board_rows; ++y) {
      if (board_cell_at(x, y) == Cell::Grindle) {
        nearest =
            std::min(nearest, std::max(std::abs(x - game.player_x), std::abs(y - game.player_y)));
      }
    }
  }
  return nearest;
}

// A move's worth after the Grindles answer it; -1 when it gets the player caught.
int worth_of_move(int k) {
  const int tx = game.player_x + step_dx[k], ty = game.player_y + step_dy[k];
  if (!board_contains(tx, ty)) return -1;
  const RulesStateGuard saved;
  const int before = game.grindles_left;
  const Outcome outcome = try_command(move_command(k));
  if (outcome == Outcome::Caught) return -1;
  if (game.player_x != tx || game.player_y != ty) {
    if (k != 4) return -1;  // a blocked step uses no turn
  }
  if (outcome == Outcome::Cleared) return 100000;
  return std::min(nearest_grindle(), 8) * 100 + (before - game.grindles_left) * 30 +
         (k == 4 ? 0 : 1);
}

// The safest move, or -1 when every move is caught.
int safest_move() {
  int best = -1, best_worth = -1;
  for (int k = 0; k < moves; ++k) {
    const int worth = worth_of_move(k);
    if (worth > best_worth) {
      best_worth = worth;
      best = k;
    }
  }
  return best;
}

// A heap next to the player that a step would push, or -1.
int pushing_move() {
  for (int k = 0; k < moves; ++k) {
    if (k == 4) continue;
    const int tx = game.player_x + step_dx[k], ty = game.player_y + step_dy[k];
    const int bx = tx + step_dx[k], by = ty + step_dy[k];
    if (board_contains(tx, ty) && board_cell_at(tx, ty) == Cell::Heap && board_contains(bx, by) &&
        board_cell_at(bx, by) == Cell::Empty && worth_of_move(k) >= 0) {
      return k;
    }
  }
  return -1;
}

// --- a whole game found ahead of time (a chosen seed makes every Teleport foreseeable) --------

// Depth-first over the turns, the most promising commands first; a line that ends caught is
// taken back. The state is the cleared level's when it succeeds.
bool search_level(std::vector<TurnCommand>& out, int& budget, int depth) {
  if (--budget <= 0 || depth > 300) return false;
  struct Option {
    TurnCommand command;
    int worth;
  };
  std::vector<Option> options;
  for (int k = 0; k < moves; ++k) {
    const int worth = worth_of_move(k);
    if (worth >= 0) options.push_back({move_command(k), worth});
  }
  options.push_back({TurnCommand::Teleport, game.first_teleport ? 250 : 50});
  if (game.sonic_count > 0) options.push_back({TurnCommand::Sonic, 40});
  std::stable_sort(options.begin(), options.end(),
                   [](const Option& a, const Option& b) { return a.worth > b.worth; });
  for (const Option& option : options) {
    const GameState game_then = game;
    const Board board_then = board;
    const Outcome outcome = try_command(option.command);
    if (outcome != Outcome::Caught) {
      out.push_back(option.command);
      if (outcome == Outcome::Cleared) return true;
      if (search_level(out, budget, depth + 1)) return true;
      out.pop_back();
    }
    game = game_then;
    board = board_then;
  }
  return false;
}

// The commands of a game from the seed that reaches the level (as far as the search gets).
std::vector<TurnCommand> planned_game(uint32_t seed, int level) {
  rules_report_set(nullptr);
  random_set_draw_watch(nullptr);
  game = GameState{};
  game.mode = Mode::Normal;
  game.seed = seed;
  level_start();
  std::vector<TurnCommand> commands;
  while (game.level < level) {
    int budget = 200000;
    std::vector<TurnCommand> level_commands;
    if (!search_level(level_commands, budget, 0)) break;
    commands.insert(commands.end(), level_commands.begin(), level_commands.end());
    level_end();
    level_start();
  }
  std::fprintf(stderr, "planned: level %d score %d, %zu commands\n", game.level, game.score,
               commands.size());
  return commands;
}

uint16_t key_of(TurnCommand command) {
  switch (command) {
    case TurnCommand::Teleport:
      return 't';
    case TurnCommand::Sonic:
      return 's';
    default:
      return digit_keys[static_cast<int>(command) - static_cast<int>(TurnCommand::UpLeft)];
  }
}

// --- playing a scenario ---------------------------------------------------------------------

void click_at(int x, int y) { headless_click(5, x, y); }

void click_button(const ButtonGroup& group, int index) {
  click_at(group.bounds.x1 + (index % group.columns) * group.cell_width + group.cell_width / 2,
           group.bounds.y1 + (index / group.columns) * group.cell_height + group.cell_height / 2);
}

int square_x(int column) { return board_frame.x1 + cell_size * column + cell_size / 2; }
int square_y(int row) { return board_frame.y1 + cell_size * row + cell_size / 2; }

void type_text(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) headless_key(60, static_cast<uint16_t>(*c));
}

// Safe step as a key, a click on the pad, or a click on the board; a Teleport when none is
// safe.
void safe_step(char how) {
  const int k = safest_move();
  if (k < 0) {
    headless_key(5, game.sonic_count > 0 ? 's' : 't');
    return;
  }
  switch (how) {
    case 'a':
      headless_key(5, cursor_keys[k]);
      break;
    case 'p':
      click_button(pad_group, k);
      break;
    case 'm':
      click_at(square_x(game.player_x + step_dx[k]), square_y(game.player_y + step_dy[k]));
      break;
    case 'R':
      headless_key(5, digit_keys[k], 1);
      headless_shift(30, 0);
      break;
    default:
      headless_key(5, digit_keys[k]);
      break;
  }
}

// A held button on a far square: the player walks towards it a step a turn until released.
void held_walk(uint32_t hold_ms) {
  const int tx = game.player_x < board_columns / 2 ? board_columns - 1 : 0;
  const int ty = game.player_y < board_rows / 2 ? board_rows - 1 : 0;
  headless_mouse_move(5, square_x(tx), square_y(ty));
  headless_mouse_button(5, true);
  headless_mouse_button(hold_ms, false);
}

struct Scenario {
  const char* name;
  int seed;  // 0: from the clock
  bool daily;
  int64_t clock_s;
  uint32_t pause_ms;
  // One letter a turn (a count before it repeats it): . safe key, a safe cursor key,
  // p safe pad click, m safe board click, h a held walk, R a safe step with Shift,
  // P a heap push when one is safe, T/S/L/O the aid keys, t/s/l/o the aid buttons,
  // A/B/C cards and a key to close them, Q quiet, N new game, W a name typed in, E Esc,
  // X the window closed, K the program killed, Z until caught (z: and the window closed then),
  // * the planned game.
  const char* plan;
  int planned_level;  // for *
};

const Scenario scenarios[] = {
    {"digits", 0, false, 1766000000, 400, "40.E", 0},
    {"cursor-keys", 0, false, 1766003600, 400, "40aE", 0},
    {"pad-clicks", 0, false, 1766007200, 400, "30ptpsp5pE", 0},
    {"board-clicks", 0, false, 1766010800, 400, "30m5.E", 0},
    {"held-walks", 0, false, 1766014400, 400, "h5.h5.h5.E", 0},
    {"teleports", 0, false, 1766018000, 700, "3.T3.T3.T3.T3.T3.E", 0},
    {"sonic", 0, false, 1766021600, 400, "8.S8.s8.S10.E", 0},
    {"last-stand", 0, false, 1766025200, 400, "5.LZ", 0},
    {"last-stand-button", 0, false, 1766028800, 400, "3.lZ", 0},
    {"one-to-one", 0, false, 1766032400, 400, "5.O5.o5.O10.E", 0},
    {"shift-repeat", 0, false, 1766036000, 900, "3.R3.R3.R3.R10.E", 0},
    {"heap-pushes", 0, false, 1766039600, 400, "15.10P10.10P10.E", 0},
    {"cards-and-quiet", 0, false, 1766043200, 400, "5.A5.B5.C5.Q5.Q5.E", 0},
    {"give-up", 0, false, 1766046800, 400, "20.NE", 0},
    {"name-entry", 0, false, 1766050400, 400, "200.ZW", 0},
    {"window-closed", 0, false, 1766054000, 400, "15.X", 0},
    {"closed-when-caught", 0, false, 1766079200, 400, "3.Lz", 0},
    {"killed", 0, false, 1766057600, 400, "25.K", 0},
    {"chosen-seed", 4321, false, 1766061200, 400, "60.E", 0},
    {"board-of-the-day", 0, true, 1766064800, 400, "60.E", 0},
    {"slow-player", 0, false, 1766068400, 2500, "30.T30.E", 0},
    {"many-levels", 1234, false, 1766072000, 900, "*40.E", 6},
    {"grindles-100", 2024, false, 1766075600, 900, "*30.E", 20},
};

const Scenario* find_scenario(const std::string& name) {
  for (const Scenario& s : scenarios) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

struct Run {
  const Scenario* scenario = nullptr;
  std::vector<std::pair<int, char>> turns;  // count, letter
  size_t at = 0;
  int left = 0;
  std::vector<TurnCommand> planned;
  size_t planned_at = 0;
};

Run run;

void next_turn();

void schedule(uint32_t after_ms) { headless_call(after_ms, next_turn); }

// Does one letter of the plan; false when the plan is over (the program ends on its own).
bool do_letter(char letter) {
  const uint32_t pause = run.scenario->pause_ms;
  switch (letter) {
    case 'h':
      held_walk(pause * 4);
      schedule(pause * 5);
      return true;
    case 'P': {
      const int k = pushing_move();
      if (k >= 0) {
        std::fprintf(stderr, "a heap pushed at level %d\n", game.level);
        headless_key(5, digit_keys[k]);
      } else {
        safe_step('.');
      }
      break;
    }
    case 'T':
    case 'S':
    case 'L':
    case 'O':
      headless_key(5, static_cast<uint16_t>(letter + ('a' - 'A')));
      break;
    case 't':
      click_button(aid_group, static_cast<int>(Aid::Teleport));
      break;
    case 's':
      click_button(aid_group, static_cast<int>(Aid::Sonic));
      break;
    case 'l':
      click_button(aid_group, static_cast<int>(Aid::LastStand));
      break;
    case 'o':
      click_button(aid_group, static_cast<int>(Aid::OneToOne));
      break;
    case 'A':
    case 'B':
    case 'C':
      headless_key(5, static_cast<uint16_t>(letter));
      headless_key(pause * 3, 'x');  // the card waits for a key
      break;
    case 'Q':
      headless_key(5, 'q');
      break;
    case 'N':
      headless_key(5, 'n');
      headless_key(pause * 2, 13);  // a name, had the game scored enough
      headless_key(pause * 2, 'x');
      break;
    case 'W':
      headless_key(pause * 2, 'x');  // the caught player's wait
      headless_key(pause * 2, 27);   // the name editor starts with the last name: emptied
      type_text("Wanda");
      headless_key(60, 13);
      headless_key(pause * 2, 'x');
      headless_key(pause * 2, 27);  // the next game is left at once
      return false;
    case 'E':
      headless_key(5, 27);
      return false;
    case 'X':
      headless_quit(5);
      return false;
    case 'K':
      std::fflush(stdout);
      raise(SIGKILL);
      return false;
    case 'Z':
    case 'z':
      if (game.mode == Mode::GameOver || !state_level_goes_on(game.mode)) {
        if (letter == 'z') {
          headless_quit(pause * 2);  // the window closed while the capture is shown
        } else {
          headless_key(pause * 2, 'x');
        }
        return false;
      }
      if (game.mode != Mode::LastStand) safe_step('.');
      schedule(pause);
      return true;  // stays on this letter
    case '*':
      if (run.planned_at < run.planned.size()) {
        headless_key(5, key_of(run.planned[run.planned_at++]));
        schedule(pause);
        return true;
      }
      break;
    default:
      safe_step(letter);
      break;
  }
  schedule(pause);
  return true;
}

void next_turn() {
  // The letter in play, or the next one when that is used up.
  const size_t current = run.left == 0 ? run.at : run.at - 1;
  const bool closing_on_capture = current < run.turns.size() && run.turns[current].second == 'z';
  // Caught: the rest of the plan is the next game's, which is left at once.
  if (game.mode == Mode::GameOver && !closing_on_capture) {
    headless_key(run.scenario->pause_ms, 'x');
    headless_key(run.scenario->pause_ms * 2, 13);
    headless_key(run.scenario->pause_ms * 2, 'x');
    headless_key(run.scenario->pause_ms * 2, 27);
    return;
  }
  while (run.left == 0) {
    if (run.at >= run.turns.size()) return;
    run.left = run.turns[run.at].first;
    ++run.at;
  }
  const char letter = run.turns[run.at - 1].second;
  const bool stays =
      letter == 'Z' || letter == 'z' || (letter == '*' && run.planned_at < run.planned.size());
  if (!stays) --run.left;
  if (!do_letter(letter)) run.left = 0, run.at = run.turns.size();
}

std::vector<std::pair<int, char>> parse_plan(const char* plan) {
  std::vector<std::pair<int, char>> turns;
  int count = 0;
  for (const char* c = plan; *c != '\0'; ++c) {
    if (*c >= '0' && *c <= '9') {
      count = count * 10 + (*c - '0');
      continue;
    }
    turns.emplace_back(count == 0 ? 1 : count, *c);
    count = 0;
  }
  return turns;
}

int play_scenario(const Scenario& scenario, const std::string& folder) {
  if (chdir(folder.c_str()) != 0) return 1;
  setenv("CDTMP", folder.c_str(), 1);
  headless_reset();
  headless_set_data_dir(SKRANDEL_SOURCE_DIR "/data");
  headless_set_calendar_seconds(scenario.clock_s);
  run.scenario = &scenario;
  run.turns = parse_plan(scenario.plan);
  if (scenario.planned_level > 0) {
    run.planned = planned_game(static_cast<uint32_t>(scenario.seed), scenario.planned_level);
  }
  GameOptions options;
  options.record = true;
  options.seed = scenario.seed;
  options.daily = scenario.daily;
  schedule(3000);
  return program_main(options);
}

int pin(const std::string& path, const char* picture) {
  const int checked = replay_check_file(path, stdout, stderr);
  if (checked != 0) return checked;
  std::printf("frame %s\n", played_frame_hash(path).c_str());
  if (picture != nullptr && !headless_save_png(picture)) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const Scenario& s : scenarios) std::printf("%s\n", s.name);
    return 0;
  }
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--pin") == 0) {
    return pin(argv[2], argc == 4 ? argv[3] : nullptr);
  }
  const Scenario* scenario = argc == 3 ? find_scenario(argv[1]) : nullptr;
  if (scenario == nullptr) {
    std::fprintf(stderr,
                 "usage: skrandel-record-games SCENARIO FOLDER | --pin FILE [PNG] | --list\n");
    return 2;
  }
  return play_scenario(*scenario, argv[2]);
}
