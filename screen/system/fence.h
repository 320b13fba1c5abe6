// A memory barrier run on every thread of the process at once, asked for by one thread.
// The display lock's handshake needs each side's flag visible before it reads the other's;
// the display thread, which takes the lock a hundred times a second, pays for that with
// this barrier, so that the program's thread, which takes it millions of times, needs no
// fence of its own.
#pragma once

namespace screen {

// Readies the process-wide barrier; false when the system cannot run one, and the lock's
// both sides then fence for themselves. Called once, before any processWideFence.
bool enableProcessWideFence();

// Every thread of the process has run a full memory barrier when this returns.
void processWideFence();

}  // namespace screen
