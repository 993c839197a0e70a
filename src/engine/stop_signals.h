#pragma once
// SIGTERM and SIGINT as a request to stop: the handler only notes the signal,
// and the frame loop ends the run at the end of the frame it came in, through
// the usual way out (stores closed, every committed value kept).
namespace engine {

// Installs the handlers (once; later calls do nothing).
void install_stop_signals();
// The signal that asked the program to stop, 0 while none has.
int stop_signal();
// Forgets a signal that was noted (tests that send one to themselves).
void clear_stop_signal();

}  // namespace engine
