// Text cells: the 100 x 37 grid of 8 x 16 character cells drawn into the work page,
// the current colours, the cursor and its wrapping and scrolling rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/base/geometry.h"
#include "screen/base/rgb565.h"
#include "screen/private/text_state.h"

namespace screen {

class DisplayLock;

// A counted sequence of 8-bit characters; every byte, 0 included, is one cell.
using Text = std::string;

// A colour as 0xRRGGBB; a negative value keeps the colour in force.
using ColourValue = std::int32_t;
constexpr ColourValue KeepColour = -1;

// The 5-6-5 form a colour is stored in: the low bits of each component are cut off.
constexpr std::uint16_t storedColour(ColourValue colour) {
  return Rgb565::fromRgb(static_cast<std::uint32_t>(colour)).value;
}

struct CellPosition {
  int row = 1;     // 1 to 37
  int column = 1;  // 1 to 100
};

// Sets the colours in force; a negative value keeps that colour.
inline void setColours(ColourValue foreground, ColourValue background);
void clearScreen();
// Places the cursor; 0 keeps that coordinate. Returns 0 when placed, 1 when refused.
inline int locate(int row, int column);
// Draws the text at the cursor; with newLine, a second output of the bytes 13 and 10
// follows. With no display open the bytes go to standard output instead.
inline void printText(std::string_view text, bool newLine);
CellPosition cursorPosition();
// Columns and rows of the grid.
CellPosition gridSize();
// Makes the line advance that a character in the last cell of the grid left pending.
void settlePendingWrap();

// Holds the display for a run of drawing calls made together (a column of listed
// entries): the display lock is taken once for all of them. Keep it short and never wait
// inside it: the display's pass waits for the run, or for its next letPassIn.
class DrawingRun {
 public:
  DrawingRun();
  ~DrawingRun();
  // Lets go of the display and takes it again: a pass that is due comes in between.
  void letPassIn();
  DrawingRun(const DrawingRun&) = delete;
  DrawingRun& operator=(const DrawingRun&) = delete;

 private:
  DisplayLock* lock_;
};

// The text state to its opening values: white on black, cursor at row 1, column 1.
void resetTextState();
// The page, flags, lock and beep drawing uses, which the display hands over as it opens;
// an empty target (as it closes) sends text to standard output again.
struct DrawTarget;
void useDrawTarget(const DrawTarget& target);

// The calls the listing makes millions of times, inline on the text state
// (private/text_state.h).

inline void setColours(ColourValue foreground, ColourValue background) {
  using namespace text_internal;
  if (foreground >= 0)
    state.colours = (state.colours & ~ForegroundBits) | std::uint64_t{storedColour(foreground)}
                                                            << ForegroundShift;
  if (background >= 0)
    state.colours = (state.colours & ~BackgroundBits) | std::uint64_t{storedColour(background)}
                                                            << BackgroundShift;
}

inline int locate(int row, int column) {
  using text_internal::state;
  // As unsigned, a negative coordinate is past the grid too; 0 keeps the coordinate.
  if (static_cast<unsigned>(row) > unsigned{GridRows} ||
      static_cast<unsigned>(column) > unsigned{GridColumns})
    return 1;
  state.pendingWrap = false;
  if (row != 0) state.row = row - 1;
  if (column != 0) state.column = column - 1;
  return 0;
}

// The common case, each of the listing's labels among them, decided here: with a display
// open and no wrap pending, a text that ends on the cursor's row has its cells compared
// with what they show up to the first that differs, and paintFrom paints from there. A
// text whose cells all show it already costs no call. Every other text takes the general
// path. Always inlined: each call site of the listing is its own copy.
[[gnu::always_inline]] inline void printText(std::string_view text, bool newLine) {
  using namespace text_internal;
  const std::size_t length = text.size();
  if (!state.drawing || state.pendingWrap ||
      length > static_cast<std::size_t>(GridColumns - state.column)) {
    printInGeneral(text, newLine);
    return;
  }
  // A byte that acts never matches, since no cell shows one, so a text that matches
  // throughout is characters only.
  const std::uint64_t* keys = &state.cellKeys[state.row][state.column];
  const std::uint64_t colours = state.colours;
  for (std::size_t i = 0; i < length; ++i) {
    if (keys[i] == (colours | static_cast<std::uint8_t>(text[i]))) continue;
    if (!paintFrom(text, i)) {
      printInGeneral(text, newLine);
      return;
    }
    break;
  }
  advanceInRow(length);
  if (newLine) lineEnd();
}

}  // namespace screen
