/*
 * Animates two palette entries from the timer tick. Each start saves the current tick handler with
 * its work function and installs its own pair; each tick handler takes its step, then calls the
 * saved one, so both can run in one chain. A stop puts its saved pair back, so when both run they
 * must stop in the reverse order of starting, or the later stop brings back a hook already
 * removed.
 */
#include "ui/palette_anim.h"

#include <algorithm>

#include "kit/gfx.h"
#include "kit/timer.h"
#include "rules/state.h"
#include "ui/vocabulary.h"

DriftState drift;
FlashState flash = {0, 42};

namespace {

TickHandler drift_previous = nullptr;
TickHandler flash_previous = nullptr;
TickWork drift_previous_work = nullptr;
TickWork flash_previous_work = nullptr;
bool drift_installed = false;
bool flash_installed = false;

constexpr int lowest_component = 10;
constexpr int highest_component = 53;

void drift_component(int& value, int direction, bool moves, int step) {
  // Any nonzero direction rises and 0 falls.
  if (moves) value = direction != 0 ? value + step : value - step;
}

void bounce(int& value, int& direction) {
  if (value < lowest_component) {
    // The complement swaps 0 and -1, turning falling into rising and back: red at 11, falling by
    // 2, reaches 9, is set to 10 and rises from then on.
    direction = ~direction;
    value = lowest_component;
  } else if (value > highest_component) {
    direction = ~direction;
    value = highest_component;
  }
}

// Both hooks step on the tick that sets bit 2 of their counter.
uint32_t ticks_to_step(int counter) {
  // From a counter of 0 the answer is 4, from 3 it is 1.
  uint32_t ticks = 1;
  while (((counter + static_cast<int>(ticks)) & 4) == 0) ++ticks;
  return ticks;
}

// The chain must wake for whichever hook steps first, so the saved work function is asked as well.
uint32_t sooner(uint32_t mine, TickWork below) {
  return below != nullptr ? std::min(mine, below()) : mine;
}

uint32_t drift_work() { return sooner(ticks_to_step(drift.counter), drift_previous_work); }
uint32_t flash_work() { return sooner(ticks_to_step(flash.counter), flash_previous_work); }

}  // namespace

void ui_drift_start() {
  // Installing twice would chain the hook to itself.
  if (drift_installed) return;
  kit_get_palette_entry(colour::blue, drift.red, drift.green, drift.blue);
  kit_set_palette_entry(colour::backdrop, drift.red, drift.green, drift.blue);
  drift.red_dir = 0;
  drift.green_dir = -1;
  drift.blue_dir = 0;
  drift.counter = 0;
  drift_previous = kit_timer_vector();
  drift_previous_work = kit_timer_work();
  kit_set_timer_vector(ui_drift_tick, drift_work);
  drift_installed = true;
}

void ui_drift_tick() {
  ++drift.counter;
  if (drift.counter & 4) {
    // One random number decides for all three components, each by its own bit, so any of them may
    // rest on a given step.
    const int n = random_below_for_show(0x7FFF);
    drift_component(drift.red, drift.red_dir, (n & 4) != 0, 2);
    drift_component(drift.green, drift.green_dir, (n & 8) != 0, 2);
    drift_component(drift.blue, drift.blue_dir, (n & 32) != 0, 4);
    bounce(drift.red, drift.red_dir);
    bounce(drift.green, drift.green_dir);
    bounce(drift.blue, drift.blue_dir);
    kit_set_palette_entry(colour::backdrop, drift.red, drift.green, drift.blue);
    drift.counter = 0;
  }
  if (drift_previous != nullptr) drift_previous();
}

void ui_drift_stop() {
  if (!drift_installed) return;
  kit_set_timer_vector(drift_previous, drift_previous_work);
  drift_installed = false;
}

void ui_flash_start() {
  if (flash_installed) return;
  flash_previous = kit_timer_vector();
  flash_previous_work = kit_timer_work();
  kit_set_palette_entry(colour::blue, 63, 63, 63);
  kit_set_timer_vector(ui_flash_tick, flash_work);
  flash_installed = true;
}

void ui_flash_tick() {
  ++flash.counter;
  if (flash.counter & 4) {
    // Flips between two greys: 42 ^ 0x15 is 63, and 63 ^ 0x15 is 42 again.
    flash.level ^= 0x15;
    const int level = flash.level;
    kit_set_palette_entry(colour::blue, level, level, level);
    flash.counter = 0;
  }
  if (flash_previous != nullptr) flash_previous();
}

void ui_flash_stop() {
  if (flash_installed) {
    kit_set_timer_vector(flash_previous, flash_previous_work);
    flash_installed = false;
  }
  // Runs even when no flash was installed, so the colour is set back either way.
  kit_set_palette_entry(colour::blue, 0, 0, 42);
}
