// The timer tick, about 18.2 Hz; the kit's poll runs it. A hook gets the vector it displaced
// from kit_timer_vector before installing itself, and calls it at the end of every tick to chain.
#pragma once

using TickHandler = void (*)();
TickHandler kit_timer_vector();
void kit_set_timer_vector(TickHandler handler);
