// The rules keep one game in globals: a player that tries a command ahead puts them back after.
#pragma once

#include "rules/board.h"
#include "rules/random.h"
#include "rules/report.h"
#include "rules/state.h"

// Keeps the game, the board, the report and the draw watch as they were at its making, and
// tells no report and watches no draw while it lives.
struct RulesStateGuard {
  GameState game_state = game;
  Board board_state = board;
  Report* report_then = &rules_report();
  DrawWatch watch_then = random_draw_watch();
  RulesStateGuard() {
    rules_report_set(nullptr);
    random_set_draw_watch(nullptr);
  }
  ~RulesStateGuard() {
    game = game_state;
    board = board_state;
    rules_report_set(report_then);
    random_set_draw_watch(watch_then);
  }
  RulesStateGuard(const RulesStateGuard&) = delete;
  RulesStateGuard& operator=(const RulesStateGuard&) = delete;
};
