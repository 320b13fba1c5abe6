// Text cells: the 100 x 37 grid of 8 x 16 character cells drawn into the work page,
// the current colours, the cursor and its wrapping and scrolling rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/geometry.h"
#include "screen/rgb565.h"

namespace screen {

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

// The text state to its opening values: white on black, cursor at row 1, column 1.
void resetTextState();
// The page, flags, lock and beep drawing uses, which the display hands over as it opens;
// an empty target (as it closes) sends text to standard output again.
struct DrawTarget;
void useDrawTarget(const DrawTarget& target);

// ---------------------------------------------------------------------------------------
// Used internally: the text state and the parts of setColours, locate and printText that
// the listing runs millions of times, inline so that each call costs little more than the
// cells it changes. The rules themselves live in text.cpp; each piece here says which.
namespace text_internal {

// A cell's foreground and background as they sit in its key (see TextState::shows).
constexpr int ForegroundShift = 8;
constexpr int BackgroundShift = 24;
constexpr std::uint64_t ForegroundBits = std::uint64_t{0xFFFF} << ForegroundShift;
constexpr std::uint64_t BackgroundBits = std::uint64_t{0xFFFF} << BackgroundShift;

// The text state of the open display. Only the program's thread touches it, so it needs
// no lock; the display thread reads nothing but the page.
struct TextState {
  // The colours in force, 5-6-5, placed as in a cell's key: foreground << 8 |
  // background << 24. Kept in that form so that a cell's key is the glyph or'ed in.
  std::uint64_t colours = std::uint64_t{0xFFFF} << ForegroundShift;
  int column = 0;  // 0 to 99
  int row = 0;     // 0 to 36; past 36 only inside an output, before its scroll
  bool pendingWrap = false;
  bool drawing = false;  // a display is open: text goes to its page, not standard output
  // What each cell of the page shows, as glyph | colours. A cell asked to show what it
  // already shows is not painted again: the pixels would not change. No cell ever shows
  // a byte that acts instead of being drawn (7, 8, 9, 10, 13), and a cell not yet known
  // holds a key no glyph and colours make.
  std::uint64_t shows[GridRows][GridColumns];
};
extern TextState state;

// Paints the text's cells on the cursor's row from cell `first`, which differs from what it
// shows, to the text's end, each that differs, as printBytes in text.cpp would draw them.
// Returns false, the cursor unmoved, for a text holding a byte that acts, which only the
// general path takes; cells painted before that byte are the ones it paints too. Chosen
// for the processor when the program starts (text.cpp).
using PaintFrom = bool (*)(std::string_view text, std::size_t first);
extern PaintFrom paintFrom;
// printText's general path: every byte by its rule, or standard output with no display.
void printInGeneral(std::string_view text, bool newLine);
// A line end where it may scroll or settle a pending wrap (printBytes in text.cpp).
void lineEndInGeneral();
// The cursor has passed the last column: the wrap rule of text.cpp decides where it goes.
void wrapAfterLastColumn();

// Moves the cursor past characters drawn on its row, as printBytes in text.cpp does.
inline void advanceInRow(std::size_t length) {
  state.column += static_cast<int>(length);
  if (state.column == GridColumns) wrapAfterLastColumn();
}

// The bytes 13 and 10: above the last row with no wrap pending they only move the cursor
// (their rule in printBytes, text.cpp); elsewhere the general path scrolls or settles.
inline void lineEnd() {
  if (!state.pendingWrap && state.row < GridRows - 1) {
    state.column = 0;
    ++state.row;
  } else {
    lineEndInGeneral();
  }
}

}  // namespace text_internal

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
  const std::uint64_t* shown = &state.shows[state.row][state.column];
  const std::uint64_t colours = state.colours;
  for (std::size_t i = 0; i < length; ++i) {
    if (shown[i] == (colours | static_cast<std::uint8_t>(text[i]))) continue;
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
