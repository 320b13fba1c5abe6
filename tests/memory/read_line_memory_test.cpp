// The line input when memory runs out.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "memory/no_memory.h"
#include "screen/display/display.h"
#include "screen/display/testing.h"
#include "screen/keyboard.h"
#include "screen/lifecycle.h"
#include "screen/text.h"
#include "support/headless_platform.h"
#include "support/headless_screen.h"

namespace {

using memory_test::NoMemory;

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
