// What one open display keeps for the program's thread and the display thread to share:
// private to the display (display.cpp, which owns it) and to the operations tests use to
// look inside it (testing.cpp). Nothing else includes it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "screen/base/geometry.h"
#include "screen/display/key_queue.h"
#include "screen/platform/platform.h"

namespace screen {

struct DisplayState {
  std::uint16_t* page(int index) { return pixels.get() + index * PagePixels; }

  // Under the display lock:
  // the pages, PageCount of them one after the other, 5-6-5 pixels;
  std::unique_ptr<std::uint16_t[]> pixels{new std::uint16_t[PageCount * PagePixels]()};
  // one flag per pixel line of the shown page, set when drawing changed it and cleared
  // when the display thread has copied it to the screen;
  std::array<std::uint8_t, ScreenHeight> changed{};
  // the page drawing writes into, and the page the screen shows;
  int work = 0;
  int shown = 0;
  // the keys the window gave and the program has not taken yet;
  KeyQueue keys;
  // the keyboard's line input, and whether it changed since the platform was last told.
  LineInput lineInput;
  bool lineInputChanged = false;
  // whether the display thread rests: set by a pass that found nothing to do, cleared by
  // the program's thread as it wakes the thread with a change. Atomic only so that it can
  // be read outside the lock too; both threads change it under the lock.
  std::atomic<bool> resting{false};

  // What the display thread has done, written by it alone, read by anyone:
  // refresh passes, pixel lines copied to the screen, the longest wait of a pass for
  // the display lock, and the time passes took from taking the lock to the end of their
  // present, all together.
  std::atomic<std::uint64_t> passCount{0};
  std::atomic<std::uint64_t> copiedLineCount{0};
  std::atomic<std::int64_t> longestWaitNanos{0};
  std::atomic<std::int64_t> passNanos{0};
  // The processor time of the latest passes, from taking the lock to the end of their
  // present, pass n's at n % RecentPasses (-1 where the system does not count it).
  static constexpr std::size_t RecentPasses = 4096;
  std::array<std::atomic<std::int32_t>, RecentPasses> recentPassCpuNanos{};
};

// The state of the open display; nullptr while none is open. For the program's thread.
DisplayState* openDisplayState();

}  // namespace screen
