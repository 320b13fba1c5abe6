// The picture read back as text (screen/base/picture_text.h), from what the headless display
// shows after the text screen has drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "screen/base/picture_text.h"
#include "screen/display/testing.h"
#include "screen/text.h"
#include "support/headless_screen.h"

namespace {

class PictureText : public support::HeadlessScreen {
 protected:
  // The picture once the display thread has shown everything drawn so far.
  std::vector<std::uint32_t> shown() {
    const std::uint64_t start = screen::displayStats().passes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (screen::displayStats().passes < start + 2 &&
           std::chrono::steady_clock::now() < deadline) {
      screen::wakeDisplay();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return probe->picture();
  }
  static std::string padded(const std::string& text) {
    return text + std::string(100 - text.size(), ' ');
  }
};

// Letters of both cases, digits and punctuation in colours that change from text to text,
// a bar of coloured spaces, and a character above 127, whose UTF-8 form is read.
TEST_F(PictureText, RowsReadAsTheyWereWritten) {
  screen::setColours(0xFFFFFF, 0x000044);
  screen::clearScreen();
  screen::locate(4, 1);
  screen::printText(" > NUMERO (7-49): ", false);
  screen::setColours(0x00FF00, screen::KeepColour);
  screen::printText("49 abc", false);
  screen::locate(6, 2);
  for (int i = 0; i < 6; ++i) {
    screen::setColours(i % 2 == 0 ? 0xFFFFFF : 0x00FF00, screen::KeepColour);
    screen::printText(std::string("0") + static_cast<char>('1' + i), false);
  }
  screen::locate(3, 1);
  for (int i = 1; i <= 100; ++i) {
    screen::setColours(0x0000AA, 0x000088 | ((255 - 2 * i) << 8));
    screen::printText(" ", false);
  }
  screen::setColours(0xFFFFFF, 0x000044);
  screen::locate(8, 1);
  screen::printText(
      "\xA4"
      "and\xFA",
      false);  // ñ, ·

  const std::vector<std::uint32_t> picture = shown();
  EXPECT_EQ(screen::pictureRowText(picture.data(), 800, 4), padded(" > NUMERO (7-49): 49 abc"));
  EXPECT_EQ(screen::pictureRowText(picture.data(), 800, 6), padded(" 010203040506"));
  EXPECT_EQ(screen::pictureRowText(picture.data(), 800, 3), padded(""));
  EXPECT_EQ(screen::pictureRowText(picture.data(), 800, 8),
            "\u00F1and\u00B7" + std::string(95, ' '));
  EXPECT_EQ(screen::pictureRowText(picture.data(), 800, 37), padded(""));
}

// A cell in a third colour is no character; its neighbours still read.
TEST_F(PictureText, ACellInThreeColoursIsUnread) {
  screen::setColours(0xFFFFFF, 0x000044);
  screen::clearScreen();
  screen::locate(2, 1);
  screen::printText("ABC", false);
  std::vector<std::uint32_t> picture = shown();
  picture[16 * 800 + 8 + 7] = 0xFF0000;  // the last pixel of the top line of the B
  EXPECT_EQ(screen::pictureRowText(picture.data(), 800, 2), padded("A?C"));
}

}  // namespace
