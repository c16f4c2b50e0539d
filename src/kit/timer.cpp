// The timer vector: the chain of tick hooks the poll calls.
#include "kit/timer.h"

namespace {

void system_tick() {}  // the system's own handler at the bottom of the chain

TickHandler timer_vector = system_tick;

}  // namespace

TickHandler kit_timer_vector() { return timer_vector; }

void kit_set_timer_vector(TickHandler handler) { timer_vector = handler ? handler : system_tick; }
