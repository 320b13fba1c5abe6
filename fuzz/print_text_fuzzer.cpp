// Fuzzes the text cells: random sequences of setColours, locate, printText (any bytes),
// settlePendingWrap and clearScreen, each checked against the grid model of
// fuzz_support.h, kept from the drawing rules (cursor, wrapping at the right edge, the
// pending wrap of the last cell, scrolling, tab stops, backspace). After every step the
// cursor must be inside the grid and where the model says; at the end the whole page,
// the 8 lines below the grid included, must be exactly the model's page, whichever
// painting path drew it.
//
// Input: 3 bytes foreground, 3 bytes background for the blank page the input starts from,
// then steps, each an opcode byte followed by its operands.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "screen/display/testing.h"
#include "screen/painting.h"
#include "screen/text.h"

namespace {

using fuzz::GridModel;
using screen::GridColumns;
using screen::GridRows;

// A scroll moves the whole grid and clearScreen paints the whole page: each costs, in
// this build, as much as a thousand characters. A step that would take an input past
// this many of them together is left out, on both sides, so that inputs stay fast and
// the fuzzer gets deep; a few per input still reach every rule that scrolling touches.
constexpr int MaxPageStepsPerInput = 4;

void checkCursor(const GridModel& model, const char* after) {
  const screen::CellPosition at = screen::cursorPosition();
  FUZZ_CHECK(at.row >= 1 && at.row <= GridRows && at.column >= 1 && at.column <= GridColumns,
             "cursor (%d, %d) outside the grid after %s", at.row, at.column, after);
  const auto [row, column] = model.cursor();
  FUZZ_CHECK(at.row == row && at.column == column, "cursor (%d, %d), expected (%d, %d) after %s",
             at.row, at.column, row, column, after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::openHeadlessScreen();
  // Each painting path in turn, by the input's length, so that the wide ones the processor
  // runs meet the same rules (one it does not run paints as the plain one).
  screen::usePaintingPath(static_cast<screen::PaintingPath>(size % 3));
  fuzz::Input in(data, size);
  static fuzz::ExpectedPage expected;
  GridModel model(&expected);

  const screen::ColourValue foreground = in.colour24();
  const screen::ColourValue background = in.colour24();
  fuzz::startFromBlankPage(expected, screen::storedColour(background));
  screen::setColours(foreground, background);
  model.setColours(foreground, background);
  checkCursor(model, "the start");

  int pageStepsLeft = MaxPageStepsPerInput;
  // Whether a step may run: the scrolls it makes must fit in what is left to this input.
  const auto affordable = [&](const GridModel& trial) {
    if (trial.scrolls() > pageStepsLeft) return false;
    pageStepsLeft -= trial.scrolls();
    return true;
  };
  while (!in.empty()) {
    const std::uint8_t op = in.byte();
    switch (op % 8) {
      case 0:
      case 1:
      case 2: {  // text of up to 255 bytes, with or without a line end
        const std::size_t length = std::min<std::size_t>(in.byte(), in.left());
        const std::string_view text(in.take(length), length);
        const bool newLine = (op & 8) != 0;
        GridModel trial = model.dryRun();
        trial.printText(text, newLine);
        if (!affordable(trial)) break;
        screen::printText(text, newLine);
        model.printText(text, newLine);
        checkCursor(model, "printText");
        break;
      }
      case 3: {  // any two values: negative ones keep a colour
        const screen::ColourValue fg = (op & 8) ? in.int32() : in.colour24();
        const screen::ColourValue bg = (op & 16) ? in.int32() : in.colour24();
        screen::setColours(fg, bg);
        model.setColours(fg, bg);
        break;
      }
      case 4:
      case 5: {  // positions in and around the grid, 0 keeping a coordinate
        const int row = static_cast<std::int8_t>(in.byte());
        const int column = static_cast<std::int8_t>(in.byte());
        const int status = screen::locate(row, column);
        FUZZ_CHECK(status == model.locate(row, column), "locate(%d, %d) gave %d", row, column,
                   status);
        checkCursor(model, "locate");
        break;
      }
      case 6: {
        GridModel trial = model.dryRun();
        trial.settlePendingWrap();
        if (!affordable(trial)) break;
        screen::settlePendingWrap();
        model.settlePendingWrap();
        checkCursor(model, "settlePendingWrap");
        break;
      }
      case 7:
        if ((op & 8) && pageStepsLeft > 0) {
          --pageStepsLeft;
          screen::clearScreen();
          model.clearScreen();
          checkCursor(model, "clearScreen");
        }
        break;
    }
  }
  fuzz::checkPage(expected, "the last step");
  return 0;
}
