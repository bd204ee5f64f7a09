#pragma once
// The end of a session: SIGTERM and SIGINT, as a logout sends them.

// From then on, SIGTERM and SIGINT end the program as its own close control
// does: a command that runs is cancelled, open boxes close, then the
// windows, and the event loop ends with exit code 0. Nothing is cut off
// half way: the signal is handled between two events. Needs the
// application object.
void EndOnTerminationSignals();
