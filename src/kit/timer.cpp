// The timer vector: the chain of tick hooks the poll calls.
#include "kit/timer.h"

namespace {

void system_tick() {}  // the system's own handler at the bottom of the chain
uint32_t system_work() { return tick_work_never; }
uint32_t every_tick() { return 1; }

TickHandler timer_vector = system_tick;
TickWork timer_work = system_work;

}  // namespace

TickHandler kit_timer_vector() { return timer_vector; }

TickWork kit_timer_work() { return timer_work; }

void kit_set_timer_vector(TickHandler handler, TickWork next_work) {
  timer_vector = handler ? handler : system_tick;
  if (next_work) {
    timer_work = next_work;
  } else {
    timer_work = timer_vector == system_tick ? system_work : every_tick;
  }
}
