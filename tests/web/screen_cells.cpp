// Reads a screenshot of the page's 800 x 600 canvas back into cells with the end-to-end
// tests' own reader (support::CellGrid), for the browser tests (browser_test.py), which run
// it under node. The picture is raw 8-bit RGB, 800 x 600, line after line.
//
//   screen_cells rows FILE     the 37 rows as text, one a line ('?': a cell no glyph gives)
//   screen_cells frame FILE    the frame at the prompt, cell by cell: banner, bars, prompt,
//                              web address, every colour
//   screen_cells seven FILE    the finished screen of n = 7, cell by cell
//
// The checks print each difference and end with status 1 when there is any.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "support/cell_reader.h"
#include "support/expected_screen.h"

namespace {

using support::CellGrid;
using support::ExpectedScreen;

constexpr int Rows = 37, Columns = 100;

// Every cell: its character, then its colours (a space shows its background alone).
int differences(const CellGrid& grid, const ExpectedScreen& expected) {
  int count = 0;
  for (int row = 1; row <= Rows; ++row)
    for (int column = 1; column <= Columns; ++column) {
      const ExpectedScreen::Cell& want = expected.at(row, column);
      const support::Cell& seen = grid.at(row, column);
      const std::uint16_t background = support::to565(want.background);
      const std::uint16_t foreground =
          want.character == ' ' ? background : support::to565(want.foreground);
      if (seen.character != static_cast<unsigned char>(want.character) ||
          seen.background != background || seen.foreground != foreground) {
        if (++count <= 20)
          std::printf("row %d column %d: '%c' %04x on %04x, expected '%c' %04x on %04x\n", row,
                      column, seen.character, seen.foreground, seen.background, want.character,
                      foreground, background);
      }
    }
  if (count > 20) std::printf("... %d cells differ in all\n", count);
  return count;
}

int checkSeven(const CellGrid& grid) {
  std::smatch match;
  const std::string timeRow = grid.rowText(36);
  if (!std::regex_match(timeRow, match, support::timeLinePattern())) {
    std::printf("row 36 shows no time: \"%s\"\n", timeRow.c_str());
    return 1;
  }
  return differences(grid, support::sevenFinishedScreen(match[1].str())) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: screen_cells rows|frame|seven FILE\n");
    return 2;
  }
  const std::string mode = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() != 800u * 600u * 3u) {
    std::fprintf(stderr, "%s: %zu bytes, not an 800 x 600 RGB picture\n", argv[2], bytes.size());
    return 2;
  }
  std::vector<std::uint32_t> rgb(800 * 600);
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] =
        std::uint32_t{bytes[3 * i]} << 16 | std::uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
  const CellGrid grid = CellGrid::fromPicture(rgb, 800);
  if (mode == "rows") {
    for (int row = 1; row <= Rows; ++row) std::printf("%s\n", grid.rowText(row).c_str());
    return 0;
  }
  if (mode == "frame") return differences(grid, support::promptScreen()) == 0 ? 0 : 1;
  if (mode == "seven") return checkSeven(grid);
  std::fprintf(stderr, "screen_cells: no mode %s\n", mode.c_str());
  return 2;
}
