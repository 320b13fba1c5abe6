// What the program's screen should show, cell by cell (character, foreground, background),
// for the end-to-end tests that compare a screenshot read into cells against it: the X11
// ones and the browser's. The screens they compare are built here once: the prompt, and
// the finished run of n = 7.
#pragma once

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "lister/lister.h"
#include "screen/base/geometry.h"

namespace support {

// The colour of bar cell i (1 to 100).
inline std::uint32_t barColour(int i) {
  return static_cast<std::uint32_t>(255 - 2 * i) << 8 | 0x88;
}

class ExpectedScreen {
 public:
  struct Cell {
    char character = ' ';
    std::uint32_t foreground = lister::ScreenBackground;
    std::uint32_t background = lister::ScreenBackground;
  };

  void write(int row, int column, std::string_view text, std::uint32_t foreground) {
    for (const char c : text)
      cells_[index(row, column++)] = {c, foreground, lister::ScreenBackground};
  }
  void bar(int row) {
    for (int i = 1; i <= screen::GridColumns; ++i)
      cells_[index(row, i)] = {' ', lister::BarForeground, barColour(i)};
  }

  std::string rowText(int row) const {
    std::string text;
    for (int column = 1; column <= screen::GridColumns; ++column)
      text += cells_[index(row, column)].character;
    return text;
  }
  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }

 private:
  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * screen::GridColumns + column - 1);
  }
  std::vector<Cell> cells_ =
      std::vector<Cell>(static_cast<std::size_t>(screen::GridRows * screen::GridColumns));
};

// The frame as it stands at the prompt, nothing typed yet: banner, bars, prompt, web address.
inline ExpectedScreen promptScreen() {
  ExpectedScreen expected;
  expected.write(2, 1, lister::Banner, lister::BannerForeground);
  expected.bar(3);
  expected.write(4, 1, lister::Prompt, lister::White);
  expected.write(4, 63, lister::WebAddress, lister::White);
  expected.bar(5);
  expected.bar(33);
  return expected;
}

// Row 36 of a finished run, the elapsed time in the program's own format: plain notation
// from 0.1 upward, scientific with a three-digit exponent below. Group 1 is the time as
// shown, with its leading space; group 2 the number alone.
inline const std::regex& timeLinePattern() {
  static const std::regex pattern(
      R"(^ > TIEMPO INVERTIDO:( ((0|[1-9]\d*)(\.\d*[1-9])?|[1-9](\.\d*[1-9])?e[+-]\d{3})) segundos\. *$)");
  return pattern;
}

// The finished screen of n = 7: the seven entries, labels alternately white and green, and
// the summary, its time as shown (group 1 of timeLinePattern()).
inline ExpectedScreen sevenFinishedScreen(const std::string& time) {
  ExpectedScreen expected = promptScreen();
  expected.write(4, 58, "7", lister::Green);
  const char* const entries[] = {"010203040506", "010203040507", "010203040607", "010203050607",
                                 "010204050607", "010304050607", "020304050607"};
  int row = lister::FirstGridRow;
  for (const std::string_view entry : entries) {
    for (int label = 0; label < 6; ++label)
      expected.write(row, lister::FirstGridColumn + 2 * label, entry.substr(2 * label, 2),
                     label % 2 == 0 ? lister::White : lister::Green);
    expected.write(row, lister::FirstGridColumn + 12, " ", lister::Green);
    ++row;
  }
  expected.write(34, 1, " > 7 COMBINACIONES POSIBLES DE 7 ELEMENTOS TOMADOS DE 6 EN 6    ",
                 lister::White);
  expected.write(35, 1, " > OK.", lister::White);
  expected.write(36, 1, " > TIEMPO INVERTIDO:" + time + " segundos.", lister::White);
  return expected;
}

}  // namespace support
