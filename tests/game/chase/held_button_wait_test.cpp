// The reader with the left button held on the board. Where the button gives no step, what
// arrives meanwhile is acted on the moment it arrives, however the poll sleeps between ticks;
// where it gives one, the walk steps at every wake.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "chase_fixture.h"
#include "game/play_input.h"
#include "hosts/headless/host_headless.h"
#include "input/mouse.h"
#include "kit/poll.h"
#include "kit/poll_pacing.h"
#include "rules/state.h"

namespace {

constexpr uint32_t arrives_at_ms = 1000;
constexpr int up_key = 0x4800;
constexpr int ctrl = 4;  // a shift flag that neither repeats nor moves anything
// Each change of the shift flags comes in a pump of its own, so that what follows lands in
// each of the loop's queries in turn: up to two passes of the loop.
constexpr int most_shift_changes = 8;

int square_centre_x(int col) { return 14 + 18 * col + 9; }
int square_centre_y(int row) { return 14 + 18 * row + 9; }

enum class Loop {
  RepeatAtTheEdge,  // a Shift+Up run that reached the top row: refused, the mode stays Repeat
  Walk,             // a walk towards a square behind a heap
};

enum class Arrival {
  Key,       // '2': a step down
  NewPress,  // the button let go and pressed again on the free square to the right
  Drag,      // the held button dragged onto that free square
};

struct Expected {
  int x, y;
};

enum class Way { BehindAHeap, Free };

// The player on the top row at (10, 0), the button held further left on that row: behind a
// heap beside him (no step), or with the way free (a step a turn).
void hold_the_button(Loop loop, Way way) {
  place_board(8, 0, {"..@..", ".....", "....."});
  if (way == Way::BehindAHeap) board_cell_at(9, 0) = Cell::Heap;
  board_cell_at(20, 20) = Cell::Grindle;
  game.grindles_left = 1;
  game.mode = loop == Loop::RepeatAtTheEdge ? Mode::Repeat : Mode::Normal;
  game.last_key = loop == Loop::RepeatAtTheEdge ? up_key : 0;
  headless_mouse_move(10, square_centre_x(way == Way::BehindAHeap ? 2 : 0), square_centre_y(0));
  headless_mouse_button(0, true);
}

Expected script_arrival(Arrival arrival, int shift_changes) {
  headless_shift(arrives_at_ms, ctrl);
  for (int i = 1; i < shift_changes; ++i) headless_shift(0, i % 2 == 0 ? ctrl : 0);
  switch (arrival) {
    case Arrival::Key:
      headless_key(0, '2');
      return {10, 1};
    case Arrival::NewPress:
      headless_mouse_button(0, false);
      headless_mouse_move(0, square_centre_x(12), square_centre_y(0));
      headless_mouse_button(0, true);
      return {11, 0};
    case Arrival::Drag:
      headless_mouse_move(0, square_centre_x(12), square_centre_y(0));
      return {11, 0};
  }
  return {};
}

// What the last case left behind: the button up, the poll counting afresh from the clock's 0.
void start_afresh() {
  headless_reset();
  headless_mouse_button(0, false);
  kit_poll(false);
  mouse_state();
  headless_reset();
  kit_poll_restart();
}

using Case = std::tuple<Loop, Arrival, bool>;  // bool: wake for every tick

class HeldButtonWait : public ::testing::TestWithParam<Case> {};

TEST_P(HeldButtonWait, WhatArrivesIsActedOnAtOnce) {
  const auto [loop, arrival, wake_for_every_tick] = GetParam();
  start_program();
  kit_poll_wake_for_every_tick(wake_for_every_tick);
  for (int shift_changes = 1; shift_changes <= most_shift_changes; ++shift_changes) {
    SCOPED_TRACE("shift changes before it: " + std::to_string(shift_changes));
    start_afresh();
    hold_the_button(loop, Way::BehindAHeap);
    const Expected after = script_arrival(arrival, shift_changes);
    headless_call(60000, [] {});  // something later to sleep towards
    const uint64_t arrived_ms = 10 + arrives_at_ms;
    EXPECT_EQ(play_input_read_command(), 0);
    EXPECT_EQ(headless_now_ms(), arrived_ms);
    EXPECT_EQ(game.player_x, after.x);
    EXPECT_EQ(game.player_y, after.y);
  }
  kit_poll_wake_for_every_tick(false);
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  const auto [loop, arrival, wake_for_every_tick] = info.param;
  static const char* const loops[] = {"RepeatAtTheEdge", "Walk"};
  static const char* const arrivals[] = {"Key", "NewPress", "Drag"};
  return std::string(loops[static_cast<int>(loop)]) + arrivals[static_cast<int>(arrival)] +
         (wake_for_every_tick ? "WakingEveryTick" : "SleepingThroughTicks");
}

INSTANTIATE_TEST_SUITE_P(Poll, HeldButtonWait,
                         ::testing::Combine(::testing::Values(Loop::RepeatAtTheEdge, Loop::Walk),
                                            ::testing::Values(Arrival::Key, Arrival::NewPress,
                                                              Arrival::Drag),
                                            ::testing::Bool()),
                         case_name);

constexpr int walked_steps = 5;

struct Walked {
  std::vector<uint64_t> step_ms;
  std::vector<int> wakes;  // the host's waits before each step
};

Walked walk(Loop loop) {
  start_afresh();
  hold_the_button(loop, Way::Free);
  headless_call(60000, [] {});
  Walked walked;
  for (int i = 0; i < walked_steps; ++i) {
    const int wakes_before = headless_wait_count();
    EXPECT_EQ(play_input_read_command(), 0);
    EXPECT_EQ(game.player_x, 9 - i);
    walked.step_ms.push_back(headless_now_ms());
    walked.wakes.push_back(headless_wait_count() - wakes_before);
  }
  return walked;
}

class HeldButtonWalk : public ::testing::TestWithParam<bool> {};

// The held button is looked at again at every wake: a walk steps at the first wake after its
// last step, in a Shift repeat refused at the edge as in a walk of its own.
TEST_P(HeldButtonWalk, ARepeatAtTheEdgeWalksAtTheWalksPace) {
  start_program();
  kit_poll_wake_for_every_tick(GetParam());
  const Walked plain = walk(Loop::Walk);
  const Walked repeating = walk(Loop::RepeatAtTheEdge);
  kit_poll_wake_for_every_tick(false);
  const std::vector<int> a_wake_a_step(walked_steps - 1, 1);
  EXPECT_EQ(std::vector<int>(plain.wakes.begin() + 1, plain.wakes.end()), a_wake_a_step);
  EXPECT_EQ(repeating.wakes, plain.wakes);
  EXPECT_EQ(repeating.step_ms, plain.step_ms);
}

INSTANTIATE_TEST_SUITE_P(Poll, HeldButtonWalk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "WakingEveryTick"
                                                          : "SleepingThroughTicks");
                         });

}  // namespace
