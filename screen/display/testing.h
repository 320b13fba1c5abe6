// Operations for tests and benchmarks only: they look inside the display and the key
// queue, or put keys in as the display thread would. The program itself uses none of them:
// their bodies (testing.cpp) are built into the test-support library, never the program.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/base/keys.h"

namespace screen {

// The page drawing writes into: 5-6-5 pixels, 800 per line. Valid while the display is
// open.
std::uint16_t* workPage();
// The page the screen shows: 5-6-5 pixels, 800 per line. Valid while the display is open.
const std::uint16_t* shownPage();
// Whether pixel line y is flagged as changed and not yet copied.
bool lineChanged(int y);

// What the display thread has done since the display opened; zeros while none is open.
struct DisplayStats {
  std::uint64_t passes = 0;             // refresh passes
  std::uint64_t linesCopied = 0;        // pixel lines copied to the screen
  double longestLockWaitSeconds = 0.0;  // longest wait of a pass for the display lock
  double passSeconds = 0.0;             // all passes together, from taking the lock to presenting
};
DisplayStats displayStats();
// The processor time of passes first..count-1 (counted as DisplayStats::passes), each from
// taking the lock to presenting, in seconds; only the latest few thousand are kept, and
// the earlier ones asked for are left out. Empty where the system does not count it.
std::vector<double> passCpuSeconds(std::uint64_t first);

// Appends a key to the open display's queue as its thread does; the caller holds the
// display lock. Nothing happens while no display is open.
void pushKey(KeyCode code);
// Empties the open display's queue.
void clearKeys();

}  // namespace screen
