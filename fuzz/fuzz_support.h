// What the fuzz targets share: reading values off the input, a model of the grid's cells
// that keeps the page the drawing rules say the screen must show, and the few operations
// on the display that only tests use (reading and writing the work page, emptying the key
// queue), kept here in one place.
//
// Speed matters here: a target that checks a whole 800 x 600 page through slow paths
// runs a few dozen inputs a second and never gets deep. So every input starts from a page
// painted one line at a time with plain copies, the model paints only the cells it draws
// and moves rows with plain copies, and the program's page is compared with the model's
// in one pass.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "screen/base/glyphs.h"
#include "screen/display/display.h"
#include "screen/display/testing.h"
#include "screen/keyboard.h"
#include "screen/lifecycle.h"
#include "screen/text.h"
#include "support/headless_platform.h"

namespace fuzz {

// A failed property: print it and abort, so that libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition, ...)                                                \
  do {                                                                            \
    if (!(condition)) {                                                           \
      std::fprintf(stderr, "%s:%d: %s failed: ", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, __VA_ARGS__);                                          \
      std::fprintf(stderr, "\n");                                                 \
      std::abort();                                                               \
    }                                                                             \
  } while (false)

// Takes bytes off the front of the input; past its end every value reads as 0.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::size_t left() const { return empty() ? 0 : size_ - at_; }
  std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }
  std::int32_t int32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{byte()} << (8 * i);
    return static_cast<std::int32_t>(v);
  }
  std::int32_t colour24() {  // a colour 0xRRGGBB, never "keep"
    return static_cast<std::int32_t>(byte() | byte() << 8 | byte() << 16);
  }
  const char* take(std::size_t count) {
    const char* start = reinterpret_cast<const char*>(data_ + at_);
    at_ += count;
    return start;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

using screen::CellHeight;
using screen::CellWidth;
using screen::GridColumns;
using screen::GridRows;
using screen::ScreenHeight;
using screen::ScreenWidth;

constexpr int PagePixels = ScreenWidth * ScreenHeight;
constexpr int GridLines = GridRows * CellHeight;
constexpr int RowPixels = CellHeight * ScreenWidth;

// Paints lines first..first+count-1 of a page in one colour: the first line pixel by
// pixel, the others copied from it.
inline void fillLines(std::uint16_t* page, int first, int count, std::uint16_t colour) {
  if (count <= 0) return;
  std::uint16_t* line = page + first * ScreenWidth;
  std::fill_n(line, ScreenWidth, colour);
  for (int y = 1; y < count; ++y)
    std::memcpy(line + y * ScreenWidth, line, sizeof(std::uint16_t) * ScreenWidth);
}

// The page the drawing rules say the screen shows, painted from the glyph table cell by
// cell, the way the text screen must paint it.
class ExpectedPage {
 public:
  ExpectedPage() : pixels_(new std::uint16_t[PagePixels]) {}
  const std::uint16_t* pixels() const { return pixels_.get(); }

  void fill(std::uint16_t colour) { fillLines(pixels_.get(), 0, ScreenHeight, colour); }

  void paintCell(int row, int column, std::uint8_t glyph, std::uint16_t foreground,
                 std::uint16_t background) {
    const std::uint16_t diff = foreground ^ background;
    std::uint16_t* line = pixels_.get() + row * RowPixels + column * CellWidth;
    for (int y = 0; y < CellHeight; ++y, line += ScreenWidth) {
      const unsigned bits = screen::Glyphs[glyph][y];
      for (int x = 0; x < CellWidth; ++x)
        line[x] = background ^ static_cast<std::uint16_t>(diff & -((bits >> (7 - x)) & 1u));
    }
  }

  // The grid moves up by `rows` text rows, one row's lines at a time (rows never overlap
  // their destination); the freed rows take the background. Lines below the grid stay.
  void scroll(int rows, std::uint16_t background) {
    const int n = std::min(rows, GridRows);
    for (int r = 0; r + n < GridRows; ++r)
      std::memcpy(pixels_.get() + r * RowPixels, pixels_.get() + (r + n) * RowPixels,
                  sizeof(std::uint16_t) * RowPixels);
    fillLines(pixels_.get(), (GridRows - n) * CellHeight, n * CellHeight, background);
  }

 private:
  std::unique_ptr<std::uint16_t[]> pixels_;
};

// The grid as the drawing rules say it must be: cursor, colours, the pending wrap of the
// last cell, wrapping and scrolling, tab stops, backspace. With a page it paints what each
// step draws into it; without one it only follows the cursor and counts scrolls, which
// tells beforehand what a step will cost.
class GridModel {
 public:
  explicit GridModel(ExpectedPage* page) : page_(page) {}

  // The same state, following the cursor only.
  GridModel dryRun() const {
    GridModel copy = *this;
    copy.page_ = nullptr;
    copy.scrolls_ = 0;
    return copy;
  }
  int scrolls() const { return scrolls_; }

  void setColours(screen::ColourValue foreground, screen::ColourValue background) {
    if (foreground >= 0) foreground_ = screen::storedColour(foreground);
    if (background >= 0) background_ = screen::storedColour(background);
  }
  std::uint16_t foreground() const { return foreground_; }
  std::uint16_t background() const { return background_; }

  void clearScreen() {
    if (page_ != nullptr) page_->fill(background_);
    row_ = column_ = 0;
    pendingWrap_ = false;
  }

  int locate(int row, int column) {
    if ((row != 0 && (row < 1 || row > GridRows)) ||
        (column != 0 && (column < 1 || column > GridColumns)))
      return 1;
    pendingWrap_ = false;
    if (row != 0) row_ = row - 1;
    if (column != 0) column_ = column - 1;
    return 0;
  }

  void printText(std::string_view text, bool newLine) {
    output(text);
    if (newLine) output("\r\n");
  }

  void settlePendingWrap() {
    if (!pendingWrap_) return;
    pendingWrap_ = false;
    scroll(1);
    column_ = 0;
  }

  // Row and column counted from 1, as cursorPosition gives them.
  bool wrapPending() const { return pendingWrap_; }
  screen::CellPosition cursor() const {
    if (pendingWrap_) return {GridRows, GridColumns};
    return {static_cast<int>(row_) + 1, column_ + 1};
  }

 private:
  void output(std::string_view bytes) {
    if (bytes.empty()) return;
    if (pendingWrap_) settlePendingWrap();
    bool lastDrawn = false;
    for (const char c : bytes) {
      const auto b = static_cast<std::uint8_t>(c);
      if (b == 7) continue;  // a beep: nothing drawn, nothing moves
      lastDrawn = false;
      if (b == 8) {
        if (column_ > 0) --column_;
      } else if (b == 10) {
        ++row_;
        column_ = 0;
      } else if (b == 13) {
        column_ = 0;
      } else if (b == 9) {
        for (int n = 8 - column_ % 8; n > 0; --n) draw(' ');
        lastDrawn = true;
      } else {
        draw(b);
        lastDrawn = true;
      }
    }
    if (row_ >= GridRows) {
      if (lastDrawn) {
        pendingWrap_ = true;
        row_ = GridRows - 1;
        column_ = GridColumns - 1;
      } else {
        scroll(row_ - (GridRows - 1));
      }
    }
  }

  void draw(std::uint8_t glyph) {
    if (row_ >= GridRows) scroll(row_ - (GridRows - 1));
    if (page_ != nullptr)
      page_->paintCell(static_cast<int>(row_), column_, glyph, foreground_, background_);
    if (++column_ == GridColumns) {
      column_ = 0;
      ++row_;
    }
  }

  void scroll(long long rows) {
    ++scrolls_;
    if (page_ != nullptr)
      page_->scroll(static_cast<int>(std::min<long long>(rows, GridRows)), background_);
    row_ = GridRows - 1;
  }

  ExpectedPage* page_;
  int scrolls_ = 0;
  std::uint16_t foreground_ = 0xFFFF;
  std::uint16_t background_ = 0;
  long long row_ = 0;  // past the last row only inside an output, before its scroll
  int column_ = 0;
  bool pendingWrap_ = false;
};

// ---------------------------------------------------------------------------------------
// The display, reached the way only tests reach it
// ---------------------------------------------------------------------------------------

// Opens the display once for the whole fuzzing run, on a platform that shows nothing: its
// passes cost nothing and never hold the drawing operations up for long.
inline void openHeadlessScreen() {
  static const bool opened = [] {
    screen::usePlatform([] { return std::make_unique<support::ShowsNothingPlatform>(); });
    screen::openScreen();
    return screen::screenReady();
  }();
  if (!opened) {
    std::fprintf(stderr, "the display did not open\n");
    std::abort();
  }
}

// Starts an input from a known screen without the cost of clearScreen: the work page and
// the model's page painted in `background`, the text state at its opening values (which
// also forgets what the text screen knew the cells showed, so it assumes nothing of them).
inline void startFromBlankPage(ExpectedPage& expected, std::uint16_t background) {
  screen::resetTextState();
  screen::lockDisplay();
  fillLines(screen::workPage(), 0, ScreenHeight, background);
  screen::unlockDisplay();
  expected.fill(background);
}

// The first pixel line where the work page differs from the model's page, or -1.
inline int firstDifferentLine(const ExpectedPage& expected) {
  screen::lockDisplay();
  const std::uint16_t* page = screen::workPage();
  int line = -1;
  if (std::memcmp(page, expected.pixels(), sizeof(std::uint16_t) * PagePixels) != 0) {
    for (line = 0; line < ScreenHeight; ++line)
      if (std::memcmp(page + line * ScreenWidth, expected.pixels() + line * ScreenWidth,
                      sizeof(std::uint16_t) * ScreenWidth) != 0)
        break;
  }
  screen::unlockDisplay();
  return line;
}

// Fails with the first differing pixel when the work page is not the model's page.
inline void checkPage(const ExpectedPage& expected, const char* after) {
  const int line = firstDifferentLine(expected);
  if (line < 0) return;
  screen::lockDisplay();
  const std::uint16_t* shown = screen::workPage() + line * ScreenWidth;
  const std::uint16_t* wanted = expected.pixels() + line * ScreenWidth;
  int x = 0;
  while (x < ScreenWidth - 1 && shown[x] == wanted[x]) ++x;
  const std::uint16_t got = shown[x];
  screen::unlockDisplay();
  FUZZ_CHECK(line < 0, "after %s pixel (%d, %d) of row %d column %d is %04x, the model says %04x",
             after, x, line, line / CellHeight + 1, x / CellWidth + 1, got, wanted[x]);
}

// The key queue to empty, and keys into it as the display thread puts them there.
inline void emptyKeyQueue() {
  screen::clearKeys();
}

using support::pushKeys;

}  // namespace fuzz
