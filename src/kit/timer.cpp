// The timer vector: the chain of tick hooks the poll calls.
#include "kit/timer.h"

namespace {

void system_tick() {}  // the system's own handler at the bottom of the chain

TickHandler timer_vector = system_tick;

}  // namespace

TickHandler timer_get_vector() { return timer_vector; }

void timer_set_vector(TickHandler handler) { timer_vector = handler ? handler : system_tick; }
