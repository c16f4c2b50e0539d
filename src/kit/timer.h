// The timer tick, about 18.2 Hz; the kit's poll runs it. A hook gets the vector it displaced
// from kit_timer_vector before installing itself, and calls it at the end of every tick to chain.
#pragma once
#include <cstdint>

using TickHandler = void (*)();
TickHandler kit_timer_vector();
// When the chain next has work: the number of ticks from now to the first one that changes
// anything (1: the coming tick). The ticks before it are still run, in order, but the program
// need not wake for them. A hook answers for itself and for the work it displaced, as its tick
// chains; tick_work_never when nothing is to come.
using TickWork = uint32_t (*)();
constexpr uint32_t tick_work_never = 0xFFFFFFFF;
TickWork kit_timer_work();
// A hook installed without saying when it has work is woken for on every tick (the system's
// own handler, which has none, is never).
void kit_set_timer_vector(TickHandler handler, TickWork next_work = nullptr);
