#include "screen/text.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "screen/draw_target.h"
#include "screen/glyphs.h"
#include "screen/system/output.h"

namespace screen {
namespace text_internal {

TextState state;

}  // namespace text_internal

namespace {

using text_internal::BackgroundShift;
using text_internal::ForegroundShift;
using text_internal::state;

constexpr int GridLines = GridRows * CellHeight;  // pixel lines 0 to 591 hold the rows
constexpr std::uint64_t UnknownCell = ~std::uint64_t{0};
// The bytes 7, 8, 9, 10 and 13, which act instead of being drawn, as bits.
constexpr std::uint32_t ActingBytes = 1 << 7 | 1 << 8 | 1 << 9 | 1 << 10 | 1 << 13;

// Eight 5-6-5 pixels, one glyph row of a cell, as one 16-byte vector.
using PixelRow = std::uint16_t __attribute__((vector_size(16)));

// GlyphMasks[glyph][y] has 0xFFFF in each pixel of row y that the glyph sets, so that
// painting a pixel row is one load, two operations and one store. 64 KB, built at start-up
// from the glyph table.
struct GlyphMaskTable {
  PixelRow rows[256][GlyphHeight];
  GlyphMaskTable() {
    for (int glyph = 0; glyph < 256; ++glyph)
      for (int y = 0; y < GlyphHeight; ++y)
        for (int x = 0; x < GlyphWidth; ++x)
          rows[glyph][y][x] = (Glyphs[glyph][y] & (0x80 >> x)) ? 0xFFFF : 0;
  }
};
const GlyphMaskTable GlyphMasks;

// The page, flags, lock and beep of the open display; empty while none is open.
DrawTarget target;

std::uint16_t background() {
  return static_cast<std::uint16_t>(state.colours >> BackgroundShift);
}

// One drawing output. The display lock is taken at the first write into the page, so an
// output that changes no pixel (a line end, or text the cells already show) costs no lock;
// the lines written are flagged and the lock released when the output ends.
class Output {
 public:
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() {
    if (locked_) flagAndUnlock(target, firstLine_, lastLine_);
  }
  std::uint16_t* write(int firstLine, int lastLine) {
    if (!locked_) {
      target.lock->lockForProgram();
      locked_ = true;
      firstLine_ = firstLine;
      lastLine_ = lastLine;
    } else {
      firstLine_ = std::min(firstLine_, firstLine);
      lastLine_ = std::max(lastLine_, lastLine);
    }
    return target.page;
  }

 private:
  bool locked_ = false;
  int firstLine_ = 0;  // the lines written, once locked_
  int lastLine_ = 0;
};

// The colours in force as painting uses them: the background in every pixel, and what
// turns a background pixel into a foreground one.
struct CellColours {
  PixelRow back;
  PixelRow flip;
};
CellColours cellColours() {
  const auto fore = static_cast<std::uint16_t>(state.colours >> ForegroundShift);
  return CellColours{PixelRow{} + background(),
                     PixelRow{} + static_cast<std::uint16_t>(fore ^ background())};
}

// The top-left pixel of a cell in the page.
std::uint16_t* cellPixels(std::uint16_t* page, int row, int column) {
  return page + row * CellHeight * ScreenWidth + column * CellWidth;
}

// Paints the whole cell: glyph bits in the foreground, the rest in the background.
[[gnu::always_inline]] inline void paintCell(std::uint16_t* target, std::uint8_t glyph,
                                             const CellColours& colours) {
  const PixelRow* masks = GlyphMasks.rows[glyph];
#pragma GCC unroll 16
  for (int y = 0; y < CellHeight; ++y) {
    const PixelRow pixels = colours.back ^ (masks[y] & colours.flip);
    std::memcpy(target + y * ScreenWidth, &pixels, sizeof pixels);
  }
}

// Gives a cell the glyph in the colours in force; a cell that shows it already is left.
void drawCell(Output& out, int row, int column, std::uint8_t glyph) {
  const std::uint64_t key = state.colours | glyph;
  std::uint64_t& shown = state.shows[row][column];
  if (shown == key) return;
  const int top = row * CellHeight;
  paintCell(cellPixels(out.write(top, top + CellHeight - 1), row, column), glyph, cellColours());
  shown = key;
}

// Paints whole pixel lines in one colour: the first pixel by pixel, the others copied from
// it. As fast as one fill in a release build; in a sanitizer build, where every pixel
// store is checked, the copies keep clearing the page from costing a millisecond.
void fillLines(std::uint16_t* page, int firstLine, int lineCount, std::uint16_t colour) {
  if (lineCount <= 0) return;
  std::uint16_t* first = page + firstLine * ScreenWidth;
  std::fill_n(first, ScreenWidth, colour);
  for (int y = 1; y < lineCount; ++y)
    std::memcpy(first + y * ScreenWidth, first, sizeof(std::uint16_t) * ScreenWidth);
}

// Moves the grid up by rows (at least 1) and paints the freed rows in the background.
void scroll(Output& out, int rows) {
  rows = std::min(rows, GridRows);
  std::uint16_t* page = out.write(0, GridLines - 1);
  const int kept = GridRows - rows;
  // Row by row: a row never overlaps the one it moves to, so each is a plain copy (a
  // sanitizer build moves overlapping memory a byte at a time).
  constexpr int RowPixels = CellHeight * ScreenWidth;
  for (int r = 0; r < kept; ++r)
    std::memcpy(page + r * RowPixels, page + (r + rows) * RowPixels,
                sizeof(std::uint16_t) * RowPixels);
  fillLines(page, kept * CellHeight, rows * CellHeight, background());
  std::memmove(state.shows, state.shows[rows], sizeof state.shows[0] * kept);
  std::fill(&state.shows[kept][0], &state.shows[GridRows - 1][GridColumns - 1] + 1,
            state.colours | ' ');
}

// The wrap rule, in three steps that every path goes through:
// - passLastColumn: a character filled column 100, so the cursor moves at once to column 1
//   of the next row, which may lie below the grid (the next character drawn there scrolls
//   the grid first: drawCharacter);
// - endOutput: after the last byte of an output, a cursor below the grid either waits
//   (the last byte drew: the pending wrap, cursor on the last cell) or scrolls the grid;
// - settleWrap: the next output, or settlePendingWrap, makes the waiting line advance.
// printText's inline path in text.h moves the cursor within a row by itself and calls
// passLastColumn and endOutput (through wrapAfterLastColumn) when it reaches the edge.
void passLastColumn() {
  state.column = 0;
  ++state.row;
}

void endOutput(Output& out, bool lastDrawn) {
  if (state.row < GridRows) return;
  if (lastDrawn) {
    state.pendingWrap = true;
    state.column = GridColumns - 1;
  } else {
    scroll(out, state.row - (GridRows - 1));
  }
  state.row = GridRows - 1;
}

void settleWrap(Output& out) {
  if (!state.pendingWrap) return;
  state.pendingWrap = false;
  scroll(out, 1);
  state.column = 0;
}

void drawCharacter(Output& out, std::uint8_t glyph) {
  if (state.row >= GridRows) {
    scroll(out, state.row - (GridRows - 1));
    state.row = GridRows - 1;
  }
  drawCell(out, state.row, state.column, glyph);
  if (++state.column == GridColumns) passLastColumn();
}

void printBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  Output out;
  settleWrap(out);
  bool lastDrawn = false;  // whether the last byte other than 7 drew into a cell
  for (const char byte : bytes) {
    switch (static_cast<std::uint8_t>(byte)) {
      case 7:
        target.beep();
        break;
      case 8:
        if (state.column > 0) --state.column;
        lastDrawn = false;
        break;
      case 9:
        for (int spaces = 8 - state.column % 8; spaces > 0; --spaces) drawCharacter(out, ' ');
        lastDrawn = true;
        break;
      case 10:
        // Rows past twice the grid scroll it no further than a whole grid does.
        if (state.row < 2 * GridRows) ++state.row;
        state.column = 0;
        lastDrawn = false;
        break;
      case 13:
        state.column = 0;
        lastDrawn = false;
        break;
      default:
        drawCharacter(out, static_cast<std::uint8_t>(byte));
        lastDrawn = true;
    }
  }
  endOutput(out, lastDrawn);
}

}  // namespace

namespace text_internal {

bool paintChanged(std::string_view text, std::uint64_t changed) {
  // Past 64 cells the bits are shared: the general path takes such a text.
  if (text.size() > LongestInRow) return false;
  // Characters on the cursor's row: one write names the row's lines, and each cell whose
  // bit is set is painted as drawCell paints it. The state is read once: the page's
  // stores could otherwise alias it.
  Output out;
  const int top = state.row * CellHeight;
  std::uint16_t* pixels = cellPixels(out.write(top, top + CellHeight - 1), state.row, state.column);
  std::uint64_t* shows = &state.shows[state.row][state.column];
  const std::uint64_t colours = state.colours;
  const CellColours paint = cellColours();
  for (; changed != 0; changed &= changed - 1) {
    const int i = std::countr_zero(changed);
    const auto glyph = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
    // A byte that acts: the cells drawn so far are the ones printBytes draws there too.
    if (glyph < 14 && ((ActingBytes >> glyph) & 1) != 0) return false;
    paintCell(pixels + i * CellWidth, glyph, paint);
    shows[i] = colours | glyph;
  }
  return true;
}

void printInGeneral(std::string_view text, bool newLine) {
  if (!state.drawing) {
    // No display: the bytes go to standard output as they are; a failed write is dropped.
    writeStandardOutput(text);
    if (newLine) writeStandardOutput("\r\n");
    return;
  }
  printBytes(text);
  if (newLine) printBytes("\r\n");
}

void lineEndInGeneral() {
  printBytes("\r\n");
}

void wrapAfterLastColumn() {
  passLastColumn();
  Output out;
  endOutput(out, true);
}

}  // namespace text_internal

void resetTextState() {
  state.colours = std::uint64_t{0xFFFF} << ForegroundShift;  // white on black
  state.column = 0;
  state.row = 0;
  state.pendingWrap = false;
  std::fill(&state.shows[0][0], &state.shows[0][0] + GridRows * GridColumns, UnknownCell);
}

void useDrawTarget(const DrawTarget& drawTarget) {
  target = drawTarget;
  state.drawing = target.page != nullptr;
}

void clearScreen() {
  if (!state.drawing) return;
  {
    Output out;
    fillLines(out.write(0, ScreenHeight - 1), 0, ScreenHeight, background());
  }
  std::fill(&state.shows[0][0], &state.shows[0][0] + GridRows * GridColumns, state.colours | ' ');
  state.pendingWrap = false;
  state.row = 0;
  state.column = 0;
}

CellPosition cursorPosition() {
  return CellPosition{state.row + 1, state.column + 1};
}

CellPosition gridSize() {
  return CellPosition{GridRows, GridColumns};
}

void settlePendingWrap() {
  Output out;
  settleWrap(out);
}

}  // namespace screen
