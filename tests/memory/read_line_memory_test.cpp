// The line input when memory runs out. This binary replaces the global operator new, so
// that a test can make every allocation of its own thread fail; that is why it is not
// part of the other unit tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>

#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/lifecycle.h"
#include "screen/testing.h"
#include "screen/text.h"
#include "support/headless_platform.h"
#include "support/headless_screen.h"

namespace {

// Set on one thread only: the display thread and the test framework keep their memory.
thread_local bool allocationsFail = false;

void* allocate(std::size_t bytes) {
  if (allocationsFail) throw std::bad_alloc();
  if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
  throw std::bad_alloc();
}

void* allocateOrNull(std::size_t bytes) noexcept {
  return allocationsFail ? nullptr : std::malloc(bytes == 0 ? 1 : bytes);
}

}  // namespace

void* operator new(std::size_t bytes) {
  return allocate(bytes);
}
void* operator new[](std::size_t bytes) {
  return allocate(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return allocateOrNull(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return allocateOrNull(bytes);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace {

// Every allocation of this thread fails while one of these lives.
class NoMemory {
 public:
  NoMemory() { allocationsFail = true; }
  ~NoMemory() { allocationsFail = false; }
  NoMemory(const NoMemory&) = delete;
  NoMemory& operator=(const NoMemory&) = delete;
};

class ReadLineMemory : public support::HeadlessScreen {
 protected:
  static void type(std::initializer_list<screen::KeyCode> keys) { support::pushKeys(keys); }
};

TEST_F(ReadLineMemory, NoMemoryForTheLineGivesTheEmptyText) {
  // Two Tabs make a line of 16 spaces, longer than a text holds without memory of its own,
  // so the second one needs an allocation.
  type({screen::KeyTab, screen::KeyTab, screen::KeyEnter});
  screen::locate(10, 1);
  std::string line = "not read";
  {
    const NoMemory none;
    line = screen::readLine("", false, true);
  }
  EXPECT_EQ(line, "");
  // The line ended there: the cursor went on to the next row, the Enter typed after the
  // Tabs still waits, and with memory again a line is read as ever.
  EXPECT_EQ(screen::cursorPosition().row, 11);
  EXPECT_EQ(screen::cursorPosition().column, 1);
  EXPECT_EQ(screen::pollKey(), "\r");
  type({'4', '9', screen::KeyEnter});
  EXPECT_EQ(screen::readLine("", false, false), "49");
}

}  // namespace
