// The timer tick, about 18.2 Hz; the kit's poll runs it. A hook gets the vector it displaced
// from timer_get_vector before installing itself, and calls it at the end of every tick to chain.
#pragma once

using TickHandler = void (*)();
TickHandler timer_get_vector();
void timer_set_vector(TickHandler handler);
