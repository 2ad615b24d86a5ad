#pragma once

namespace symbols {

// The breaks' signals, which only POSIX has: SIGINT, counted as breaks, and
// SIGALRM, which wakes a write that waits. Their handlers only record what came
// (volatile std::sig_atomic_t); the run's own thread acts on it.

// From here on each SIGINT is counted, unless SIGINT was ignored when the
// program started (a job a script started with &): then it stays ignored and
// nothing is counted. No SA_RESTART: a write that a SIGINT interrupts returns
// with what it has written. No SA_RESETHAND: the program never ends by the
// signal once the handler is set. SIGINT is unblocked, as a parent may have
// left it blocked.
void countInterrupts();

// How many SIGINTs have been counted. Only answers.
int interruptsCounted();

// Whether the first SIGINT counted came from a key typed on a terminal, not
// from another process (where the system cannot tell, always). Only answers.
bool firstInterruptTyped();

// From here until stopWakeUpTimer, a SIGALRM every 20 ms interrupts the call
// it comes in and does nothing more: a write that waits for room returns, and
// its caller looks at the breaks again.
void startWakeUpTimer();

// Disarms the timer, so that no SIGALRM interrupts a later call (the close).
void stopWakeUpTimer();

}  // namespace symbols
