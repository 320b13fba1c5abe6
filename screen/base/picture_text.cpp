#include "screen/base/picture_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "screen/base/codepage.h"
#include "screen/base/geometry.h"
#include "screen/base/glyphs.h"

namespace screen {
namespace {

// A cell's shape: bit 8 * y + x of the 128 set where pixel (x, y) is in the foreground.
using Shape = std::pair<std::uint64_t, std::uint64_t>;

struct Known {
  Shape shape;
  std::uint8_t byte;
  bool operator<(const Known& other) const { return shape < other.shape; }
};

Shape glyphShape(int byte) {
  Shape shape{0, 0};
  for (int y = 0; y < GlyphHeight; ++y) {
    const std::uint64_t line = Glyphs[byte][y];
    if (y < 8)
      shape.first |= line << (8 * y);
    else
      shape.second |= line << (8 * (y - 8));
  }
  return shape;
}

// Every shape once, sorted for a binary search. Where bytes share a shape (the space, 0 and
// 255), the printable ASCII one is kept, then the lowest.
const std::array<Known, 256>& knownShapes() {
  static const std::array<Known, 256> table = [] {
    std::array<Known, 256> all{};
    std::size_t n = 0;
    for (int b = 32; b < 127; ++b) all[n++] = {glyphShape(b), static_cast<std::uint8_t>(b)};
    for (int b = 0; b < 256; ++b)
      if (b < 32 || b >= 127) all[n++] = {glyphShape(b), static_cast<std::uint8_t>(b)};
    std::stable_sort(all.begin(), all.end());
    return all;
  }();
  return table;
}

// The byte of the shape; -1 when no byte has it.
int byteOf(const Shape& shape) {
  const auto& table = knownShapes();
  const auto found = std::lower_bound(table.begin(), table.end(), Known{shape, 0});
  return found != table.end() && found->shape == shape ? found->byte : -1;
}

// The character cell (0-based column, and the cell's first pixel line) shows.
char32_t cellCharacter(const std::uint32_t* pixels, int pitch, int column, int top) {
  const std::uint32_t* cell =
      pixels + static_cast<std::ptrdiff_t>(top) * pitch + column * CellWidth;
  // The top-left pixel's colour is taken for the background; a cell in more than two
  // colours is no character.
  const std::uint32_t first = cell[0];
  std::uint32_t other = first;
  Shape shape{0, 0};
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x) {
      const std::uint32_t pixel = cell[y * pitch + x];
      if (pixel == first) continue;
      if (other != first && pixel != other) return UnreadCell;
      other = pixel;
      const std::uint64_t bit = std::uint64_t{0x80} >> x;
      (y < 8 ? shape.first : shape.second) |= bit << (8 * (y % 8));
    }
  int byte = byteOf(shape);
  // The top-left pixel may be the foreground's (a block, a line of a frame).
  if (byte < 0) byte = byteOf({~shape.first, ~shape.second});
  return byte < 0 ? UnreadCell
                  : (byte == 0 ? U' ' : unicodeFromCodePage437(static_cast<std::uint8_t>(byte)));
}

}  // namespace

std::string pictureRowText(const std::uint32_t* pixels, int pitch, int row) {
  std::string text;
  for (int column = 0; column < GridColumns; ++column)
    appendUtf8(text, cellCharacter(pixels, pitch, column, (row - 1) * CellHeight));
  return text;
}

}  // namespace screen
