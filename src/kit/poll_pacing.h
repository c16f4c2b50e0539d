// How the input's queries pace the poll; not for the game.
#pragma once

// The host delivered something (a key, a shift change, a mouse event, a quit request).
void kit_poll_note_input();

// A service query (a key waiting, the mouse state, a press count) polls the host before it
// answers. It sleeps until the next event or tick only when the caller is plainly spinning:
// the previous few queries found nothing new and nothing has happened since (no input, no
// changed frame, no timed wait, no wake). So a query in a loop that empties the keyboard never
// sleeps, and a game loop that draws between its queries runs at full speed. Nor does a query
// sleep whose answer is already waiting (a key in the buffer), or any query in the few after
// input came or a sleep ended, wherever it came: each loop looks at what arrived, and acts on
// what stands (a held button), before it sleeps again.
void kit_poll_for_query(bool answer_waiting = false);
void kit_poll_query_result(bool found_new);

// Wakes for every tick instead of sleeping through those without work (the hooks' word on
// when they have work is then not needed; tests compare the two).
void kit_poll_wake_for_every_tick(bool every_tick);
// Counts the ticks afresh from the host's clock now, with nothing presented yet, as at the
// program's start (for tests that run the same thing twice).
void kit_poll_restart();
