// What the display hands the text screen while it is open: the page to draw into, the
// changed-line flags, the lock shared with the display thread and the way to the beep.
// The text screen reaches the display through this alone.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "screen/base/geometry.h"
#include "screen/display/display_lock.h"

namespace screen {

// Flags pixel lines firstLine..lastLine as changed. Drawing a text row flags its 16
// lines, which two plain 8-byte stores do; a memset of that size would start a slow
// string store.
inline void flagChangedLines(std::uint8_t* flags, int firstLine, int lastLine) {
  const int count = lastLine - firstLine + 1;
  if (count == 16) {
    constexpr std::uint64_t Eight = 0x0101010101010101;
    std::memcpy(flags + firstLine, &Eight, sizeof Eight);
    std::memcpy(flags + firstLine + 8, &Eight, sizeof Eight);
  } else if (count > 0) {
    std::memset(flags + firstLine, 1, static_cast<std::size_t>(count));
  }
}

struct DrawTarget {
  std::uint16_t* page = nullptr;
  // The changed-line flags of the page's pixel lines; null when the work page is not the
  // shown page, so that nothing drawn needs copying.
  std::uint8_t* changedLines = nullptr;
  DisplayLock* lock = nullptr;
  // Sounds the tone without waiting for it.
  void (*beep)() = nullptr;
  // Whether the display thread rests, changed under the lock, and what wakes it: with
  // the flags.
  std::atomic<bool>* displayResting = nullptr;
  void (*wakeDisplay)() = nullptr;
};

// Flags pixel lines firstLine..lastLine (cut to the page) as changed when the target has
// flags, then releases the lock: the end of every drawing operation. The first drawing
// after the display thread went to rest wakes it; every other one only looks, with a plain
// load.
inline void flagAndUnlock(const DrawTarget& target, int firstLine, int lastLine) {
  if (target.changedLines != nullptr) {
    flagChangedLines(target.changedLines, std::max(firstLine, 0),
                     std::min(lastLine, ScreenHeight - 1));
    if (target.displayResting->load(std::memory_order_relaxed)) [[unlikely]] {
      target.displayResting->store(false, std::memory_order_relaxed);
      target.lock->unlockForProgram();
      target.wakeDisplay();
      return;
    }
  }
  target.lock->unlockForProgram();
}

}  // namespace screen
