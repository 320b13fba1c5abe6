// What the unit tests that run the text screen share: a headless display opened before
// each test and closed after it, with the probe that reports what its platform saw; keys
// pushed as the display thread pushes them; and the page read back as cells, with the
// colours the program uses as the page stores them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "screen/display/display.h"
#include "screen/display/testing.h"
#include "screen/lifecycle.h"
#include "support/cell_reader.h"
#include "support/headless_platform.h"

namespace support {

// The program's colours in the page's 5-6-5 form.
constexpr std::uint16_t Background = 0x0008;    // 0x000044
constexpr std::uint16_t White = 0xFFFF;         // 0xFFFFFF
constexpr std::uint16_t Green = 0x07E0;         // 0x00FF00
constexpr std::uint16_t BannerColour = 0xAF75;  // 0xAAEEAA

// Appends one key to the open display's queue, as its thread does.
inline void pushKey(screen::KeyCode code) {
  pushKeys({code});
}

// The page the display shows, read as cells.
inline CellGrid page() {
  return CellGrid::fromPage(screen::shownPage());
}

class HeadlessScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    useHeadless(probe);
    screen::openScreen();
    ASSERT_TRUE(screen::screenReady());
  }
  void TearDown() override {
    screen::closeScreen();
    screen::usePlatform(nullptr);
  }

  std::shared_ptr<HeadlessPlatform::Probe> probe = std::make_shared<HeadlessPlatform::Probe>();
};

}  // namespace support
