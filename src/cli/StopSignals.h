// SIGINT, SIGTERM and SIGHUP as a request to end a log cleanly: the reading under way is
// finished and written first. The signals stay blocked while the log works and are taken only
// while it waits, so a request can never slip in between a look at the flag and a long wait.
#pragma once

#include <chrono>
#include <optional>

namespace StopSignals {

// Blocks the signals in the calling thread and every thread started after it: call first in
// main, before any thread exists.
void Block();
// The signals end the program at once again (the commands that hold the port for a moment).
void Unblock();
// From now on the signals request the stop (a signal that the program was started with
// ignored stays ignored).
void CatchAsStopRequest();

// Waits until the time comes; false, at once, when a stop has been requested.
bool WaitUntil(std::chrono::steady_clock::time_point due);
// Waits until fd can take bytes, the time comes or a stop signal arrives, also once a stop has
// been requested (the run's last rows); true when fd can take bytes (or tells an error).
bool WaitWritable(int fd, std::chrono::steady_clock::time_point due);
bool StopRequested();
// When the program took the stop request (a wait let it in); nothing before.
std::optional<std::chrono::steady_clock::time_point> StopTakenAt();

} // namespace StopSignals
