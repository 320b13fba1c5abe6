// The operations tests and benchmarks use to look inside the open display or put keys in
// as its thread does. The program calls none of them; they live apart from the display
// so that its file holds only what the program runs.
#include "screen/display/testing.h"

#include <algorithm>
#include <cstddef>

#include "screen/display/display.h"
#include "screen/display/private/display_state.h"

namespace screen {

std::uint16_t* workPage() {
  DisplayState* display = openDisplayState();
  return display->page(display->work);
}

const std::uint16_t* shownPage() {
  DisplayState* display = openDisplayState();
  return display->page(display->shown);
}

bool lineChanged(int y) {
  lockDisplay();
  const DisplayState* display = openDisplayState();
  const bool changed = display && display->changed[static_cast<std::size_t>(y)] != 0;
  unlockDisplay();
  return changed;
}

DisplayStats displayStats() {
  const DisplayState* display = openDisplayState();
  if (!display) return {};
  return DisplayStats{display->passCount.load(), display->copiedLineCount.load(),
                      static_cast<double>(display->longestWaitNanos.load()) * 1e-9,
                      static_cast<double>(display->passNanos.load()) * 1e-9};
}

std::vector<double> passCpuSeconds(std::uint64_t first) {
  const DisplayState* display = openDisplayState();
  std::vector<double> seconds;
  if (!display) return seconds;
  const std::uint64_t end = display->passCount.load();
  const std::uint64_t kept = DisplayState::RecentPasses - 1;  // the next one may be written
  for (std::uint64_t pass = std::max(first, end > kept ? end - kept : 0); pass < end; ++pass) {
    const std::int32_t nanos =
        display->recentPassCpuNanos[pass % DisplayState::RecentPasses].load();
    if (nanos < 0) return {};
    seconds.push_back(static_cast<double>(nanos) * 1e-9);
  }
  return seconds;
}

void pushKey(KeyCode code) {
  if (DisplayState* display = openDisplayState()) display->keys.push(code);
}

void clearKeys() {
  DisplayState* display = openDisplayState();
  if (!display) return;
  lockDisplay();
  display->keys.clear();
  unlockDisplay();
}

}  // namespace screen
