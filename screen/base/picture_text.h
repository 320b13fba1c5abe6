// The screen's picture read back as text, the way a person reads it: each 8 x 16 cell is
// the character whose shape it shows in two colours. For what shows the screen in words
// (the browser's text copy for screen readers); the drawing keeps no text of its own.
#pragma once

#include <cstdint>
#include <string>

namespace screen {

// A cell whose pixels no character gives in two colours.
constexpr char32_t UnreadCell = U'?';

// The text of grid row `row` (1 to 37) of a picture in any 32-bit pixel layout, `pitch`
// pixels a line, its top-left cell at `pixels`: as UTF-8, one character a column, a cell of
// one colour a space.
std::string pictureRowText(const std::uint32_t* pixels, int pitch, int row);

}  // namespace screen
