// The fixture of the unit tests that run the text screen: a headless display opened before
// each test and closed after it, with the probe that reports what its platform saw.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "screen/display/display.h"
#include "screen/lifecycle.h"
#include "support/headless_platform.h"

namespace support {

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
