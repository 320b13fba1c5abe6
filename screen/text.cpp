#include "screen/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "screen/base/glyphs.h"
#include "screen/display/cell_painters.h"
#include "screen/display/draw_target.h"
#include "screen/painting.h"
#include "screen/system/output.h"

namespace screen {
namespace text_internal {

TextState state;

}  // namespace text_internal

namespace {

using cell_painters::PlainCells;
using text_internal::BackgroundShift;
using text_internal::ForegroundShift;
using text_internal::state;

constexpr int GridLines = GridRows * CellHeight;  // pixel lines 0 to 591 hold the rows
constexpr std::uint64_t UnknownCell = ~std::uint64_t{0};
// What a byte of a text does: every byte draws its glyph but five, which act instead.
// The one place that says which bytes act and how; printBytes carries the actions out.
enum class ByteAction { Draw, Beep, Back, Tab, LineFeed, Return };
constexpr ByteAction actionOf(std::uint8_t byte) {
  switch (byte) {
    case 7:
      return ByteAction::Beep;
    case 8:
      return ByteAction::Back;
    case 9:
      return ByteAction::Tab;
    case 10:
      return ByteAction::LineFeed;
    case 13:
      return ByteAction::Return;
    default:
      return ByteAction::Draw;
  }
}

// The bytes below 32 that act, as bits, drawn from actionOf: the painting loop tests a
// byte against it with a shift instead of a branch per action.
constexpr std::uint32_t ActingControlBytes = [] {
  std::uint32_t bits = 0;
  for (int byte = 0; byte < 32; ++byte)
    if (actionOf(static_cast<std::uint8_t>(byte)) != ByteAction::Draw) bits |= 1u << byte;
  return bits;
}();
static_assert(
    [] {
      for (int byte = 32; byte < 256; ++byte)
        if (actionOf(static_cast<std::uint8_t>(byte)) != ByteAction::Draw) return false;
      return true;
    }(),
    "only bytes below 32 act");

bool acts(std::uint8_t byte) {
  return byte < 32 && ((ActingControlBytes >> byte) & 1) != 0;
}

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

std::uint16_t foreground() {
  return static_cast<std::uint16_t>(state.colours >> ForegroundShift);
}

// The top-left pixel of a cell in the page.
std::uint16_t* cellPixels(std::uint16_t* page, int row, int column) {
  return page + row * CellHeight * ScreenWidth + column * CellWidth;
}

// Gives a cell the glyph in the colours in force; a cell that shows it already is left.
void drawCell(Output& out, int row, int column, std::uint8_t glyph) {
  const std::uint64_t key = state.colours | glyph;
  std::uint64_t& shown = state.cellKeys[row][column];
  if (shown == key) return;
  const int top = row * CellHeight;
  PlainCells::paint(cellPixels(out.write(top, top + CellHeight - 1), row, column), glyph,
                    PlainCells::colours(foreground(), background()));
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
  std::memmove(state.cellKeys, state.cellKeys[rows], sizeof state.cellKeys[0] * kept);
  std::fill(&state.cellKeys[kept][0], &state.cellKeys[GridRows - 1][GridColumns - 1] + 1,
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
  for (const char character : bytes) {
    const auto byte = static_cast<std::uint8_t>(character);
    switch (actionOf(byte)) {
      case ByteAction::Beep:
        target.beep();
        break;
      case ByteAction::Back:
        if (state.column > 0) --state.column;
        lastDrawn = false;
        break;
      case ByteAction::Tab:
        for (int spaces = 8 - state.column % 8; spaces > 0; --spaces) drawCharacter(out, ' ');
        lastDrawn = true;
        break;
      case ByteAction::LineFeed:
        // Rows past twice the grid scroll it no further than a whole grid does.
        if (state.row < 2 * GridRows) ++state.row;
        state.column = 0;
        lastDrawn = false;
        break;
      case ByteAction::Return:
        state.column = 0;
        lastDrawn = false;
        break;
      case ByteAction::Draw:
        drawCharacter(out, byte);
        lastDrawn = true;
        break;
    }
  }
  endOutput(out, lastDrawn);
}

template <class Cells>
bool paintFromWith(std::string_view text, std::size_t first) {
  const auto* glyphs = reinterpret_cast<const std::uint8_t*>(text.data());
  // A byte that acts ends the cells painted here: those before it are the ones printBytes
  // draws there too. At the first cell, nothing is painted and no lock taken.
  if (acts(glyphs[first])) return false;
  // Under the lock, as Output does for a whole output, but for one row: its 16 lines.
  // Taken first, so that little lives across its rare wait for a pass.
  target.lock->lockForProgram();
  // The state is read once: the page's stores could otherwise alias it.
  const int row = state.row;
  std::uint64_t* keys = &state.cellKeys[row][state.column];
  std::uint16_t* pixels = cellPixels(target.page, row, state.column);
  const std::uint64_t colours = state.colours;
  const typename Cells::Colours paint = Cells::colours(foreground(), background());
  std::size_t i = first;
  for (; i < text.size(); ++i) {
    const std::uint64_t key = colours | glyphs[i];
    if (keys[i] == key) continue;
    if (acts(glyphs[i])) [[unlikely]]
      break;
    keys[i] = key;
    Cells::paint(pixels + i * CellWidth, glyphs[i], paint);
  }
  flagAndUnlock(target, row * CellHeight, row * CellHeight + CellHeight - 1);
  return i == text.size();
}

// paintFrom for each path: everything it calls is inlined, the painting in the path's
// own instructions.
[[gnu::flatten]] bool paintFromPlain(std::string_view text, std::size_t first) {
  return paintFromWith<PlainCells>(text, first);
}
#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) bool paintFromAvx2(std::string_view text,
                                                            std::size_t first) {
  return paintFromWith<cell_painters::Avx2Cells>(text, first);
}
__attribute__((target("avx512f,avx512vl"), flatten)) bool paintFromAvx512(std::string_view text,
                                                                          std::size_t first) {
  return paintFromWith<cell_painters::Avx512Cells>(text, first);
}
#endif

text_internal::PaintFrom paintFromFor(PaintingPath path) {
#if defined(__x86_64__)
  switch (path) {
    case PaintingPath::Plain:
      break;
    case PaintingPath::Avx2:
      return paintFromAvx2;
    case PaintingPath::Avx512:
      return paintFromAvx512;
  }
#endif
  (void)path;
  return paintFromPlain;
}

// The painting path in use: the widest the processor runs, unless a test chose another.
PaintingPath pathInUse = bestPaintingPath();

}  // namespace

namespace text_internal {

PaintFrom paintFrom = paintFromFor(pathInUse);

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
  std::fill(&state.cellKeys[0][0], &state.cellKeys[0][0] + GridRows * GridColumns, UnknownCell);
}

DrawingRun::DrawingRun() : lock_(target.lock) {
  if (lock_ != nullptr) lock_->lockForProgram();
}

DrawingRun::~DrawingRun() {
  if (lock_ != nullptr) lock_->unlockForProgram();
}

void DrawingRun::letPassIn() {
  if (lock_ == nullptr) return;
  lock_->unlockForProgram();
  lock_->lockForProgram();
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
  std::fill(&state.cellKeys[0][0], &state.cellKeys[0][0] + GridRows * GridColumns,
            state.colours | ' ');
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

PaintingPath paintingPath() {
  return pathInUse;
}

void usePaintingPath(PaintingPath path) {
  pathInUse = paintingPathRuns(path) ? path : PaintingPath::Plain;
  text_internal::paintFrom = paintFromFor(pathInUse);
}

void settlePendingWrap() {
  Output out;
  settleWrap(out);
}

}  // namespace screen
