// The clock the program times with.
#pragma once

namespace screen {

// Seconds on the system's monotonic clock, from a start of its own: the time the listing
// shows is the difference of two readings. Finer than a millisecond wherever the system
// counts that finely.
double monotonicSeconds();

}  // namespace screen
