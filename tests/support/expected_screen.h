// What the program's screen should show, cell by cell (character, foreground, background),
// for the end-to-end tests that compare a screenshot read into cells against it: the X11
// ones and the browser's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lister/lister.h"
#include "screen/geometry.h"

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

}  // namespace support
