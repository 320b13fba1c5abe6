// The text cells' internals: the text state and the parts of setColours, locate and
// printText that the listing runs millions of times, which text.h defines inline so that
// each call costs little more than the cells it changes. Private to the text cells:
// text.h and text.cpp include it and nothing else may (scripts/layers); what includes
// text.h reaches it only through those inline calls. The rules themselves live in
// text.cpp; each piece here says which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/base/geometry.h"

namespace screen {

namespace text_internal {

// A cell's foreground and background as they sit in its key (see TextState::cellKeys).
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
  // Each cell's key: the glyph and colours the page shows there, glyph | colours. A cell
  // asked to show what it already shows is not painted again: the pixels would not
  // change. No cell ever shows a byte that acts instead of being drawn (actionOf in
  // text.cpp), and a cell not yet known holds a key no glyph and colours make.
  std::uint64_t cellKeys[GridRows][GridColumns];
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

}  // namespace screen
