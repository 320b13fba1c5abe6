// The clock the program times with.
#pragma once

namespace screen {

// Seconds on the system's monotonic clock, from a start of its own: the time the listing
// shows is the difference of two readings. Finer than a millisecond wherever the system
// counts that finely.
double monotonicSeconds();

// Nanoseconds of processor time the calling thread has used; -1 where the system does not
// count them finely (Windows counts in its scheduler's ticks, the browser not at all). What
// the display's passes cost, apart from the time the thread waits for a processor.
long long threadCpuNanos();

}  // namespace screen
