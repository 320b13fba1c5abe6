/*
 * Reads 5-6-5 pixels back into character cells. fromPicture narrows a 0xRRGGBB screenshot to a
 * page, fromPage cuts that page into grid cells, and readCell matches each 8 x 16 block against
 * the glyph table in its two colours. text and rowText then turn a row of cells into characters,
 * with '?' for a cell that matched nothing.
 */
#include "support/cell_reader.h"

#include <algorithm>
#include <array>

#include "screen/base/glyphs.h"
#include "screen/base/rgb565.h"

namespace support {
namespace {

// Printable ASCII first, so that a blank cell reads as a space and a shape that two
// bytes share reads as the everyday one.
const std::array<int, 256>& matchOrder() {
  // Built once on first use, it lists each of the 256 bytes exactly once: 95 printable, 128 high,
  // 32 controls, then 127, so k ends at 256.
  static const std::array<int, 256> order = [] {
    std::array<int, 256> o{};
    int k = 0;
    for (int b = 32; b < 127; ++b) o[k++] = b;
    for (int b = 128; b < 256; ++b) o[k++] = b;
    for (int b = 0; b < 32; ++b) o[k++] = b;
    o[k++] = 127;
    return o;
  }();
  return order;
}

Cell readCell(const std::uint16_t* pixels, int pitch) {
  Cell cell;
  // The top-left pixel's colour is the first of at most two, and the first pixel unlike it becomes
  // the second.
  const std::uint16_t first = pixels[0];
  std::uint16_t second = first;
  bool twoColours = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint16_t p = pixels[y * pitch + x];
      if (p == first) continue;
      if (!twoColours) {
        second = p;
        twoColours = true;
      } else if (p != second) {
        return cell;  // three colours: no glyph
      }
    }
  // A uniform cell is read as a space whose foreground equals its background, without looking at
  // the glyph table.
  if (!twoColours) {
    cell.character = ' ';
    cell.foreground = cell.background = first;
    cell.recognised = true;
    return cell;
  }
  for (const int b : matchOrder()) {
    // Each byte is tried with either colour as the ink, so a glyph drawn with its colours swapped
    // still matches; among bytes of the same shape, matchOrder's order decides.
    for (const std::uint16_t fg : {first, second}) {
      const std::uint16_t bg = fg == first ? second : first;
      bool same = true;
      for (int y = 0; y < 16 && same; ++y) {
        std::uint8_t bits = 0;
        for (int x = 0; x < 8; ++x)
          if (pixels[y * pitch + x] == fg) bits |= static_cast<std::uint8_t>(0x80 >> x);
        same = bits == screen::Glyphs[b][y];
      }
      if (same) {
        cell.character = static_cast<unsigned char>(b);
        cell.foreground = fg;
        cell.background = bg;
        cell.recognised = true;
        return cell;
      }
    }
  }
  // Two colours but no glyph in either polarity, so recognised stays false.
  return cell;
}

}  // namespace

std::uint16_t to565(std::uint32_t rgb) {
  return screen::Rgb565::fromRgb(rgb).value;
}

CellGrid CellGrid::fromPage(const std::uint16_t* pixels, int pitch, int top) {
  CellGrid grid;
  for (int row = 0; row < screen::GridRows; ++row)
    for (int column = 0; column < screen::GridColumns; ++column)
      grid.cells_[row * screen::GridColumns + column] = readCell(
          pixels + (top + row * screen::CellHeight) * pitch + column * screen::CellWidth, pitch);
  return grid;
}

CellGrid CellGrid::fromPicture(const std::vector<std::uint32_t>& rgb, int width, int top,
                               int left) {
  std::vector<std::uint16_t> page(screen::PagePixels);
  for (int y = 0; y < screen::ScreenHeight; ++y)
    for (int x = 0; x < screen::ScreenWidth; ++x) {
      const std::size_t at = static_cast<std::size_t>((top + y) * width + left + x);
      // An index past the screenshot's end reads as black (0) instead of going out of range, so a
      // picture shorter than 600 lines leaves the lower rows black.
      page[y * screen::ScreenWidth + x] = at < rgb.size() ? to565(rgb[at]) : 0;
    }
  return fromPage(page.data());
}

std::string CellGrid::rowText(int row) const {
  return text(row, 1, screen::GridColumns);
}

std::string CellGrid::text(int row, int column, int length) const {
  std::string s;
  // Columns are 1-based and the loop stops at the last column, so text(row, 98, 5) gives only
  // three characters.
  for (int c = column; c < column + length && c <= screen::GridColumns; ++c) {
    const Cell& cell = at(row, c);
    s += cell.recognised ? static_cast<char>(cell.character) : '?';
  }
  return s;
}

}  // namespace support
