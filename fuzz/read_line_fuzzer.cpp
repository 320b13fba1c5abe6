// Fuzzes readLine with random key streams. Each line's keys (at most 14 and the Enter that
// ends it, so that all of them fit in the key queue before readLine starts and it never
// has to wait) are edited by readLine and, here, by a model of the line editing rules
// working on the grid model of fuzz_support.h: insert at the edit position and print the
// rest of the line, Backspace, Delete, Escape, Left, Right, Home, End, Up and Down by a
// row of 100, Tab to the next multiple of 8, every other code ignored; cursor moves in
// reading order, a move to the first cell below the grid scrolling it, any other move off
// the grid refused. After every line the text returned, the cursor and the whole page,
// scrolled or not, must be what the model says.
//
// Input: start row, start column, then lines: colour byte, key count byte, keys. A key
// byte below 16 picks an editing key, any other is that character code.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "screen/keyboard.h"
#include "screen/text.h"

namespace {

using fuzz::GridModel;
using screen::GridColumns;
using screen::GridRows;
using screen::KeyCode;

constexpr int MaxKeysPerLine = 14;  // and the Enter: 15, all the queue holds

// The key codes, written out from the rules rather than taken from the program.
constexpr KeyCode extended(int second) {
  return second * 256 + 255;
}
constexpr KeyCode Backspace = 8, Tab = 9, Enter = 13, Escape = 27;
constexpr KeyCode Delete = extended(0x53), Left = extended(0x4B), Right = extended(0x4D),
                  Home = extended(0x47), End = extended(0x4F), Up = extended(0x48),
                  Down = extended(0x50);

constexpr KeyCode EditingKeys[16] = {
    Backspace,
    Tab,
    Escape,
    Delete,
    Left,
    Right,
    Home,
    End,
    Up,
    Down,
    extended(0x6B),  // the close request: ignored while typing
    extended(0x3B),  // F1: ignored
    extended(0x52),  // Insert: ignored
    1,               // Ctrl+A: ignored
    extended(0x49),  // Page Up: ignored
    extended(0x73),  // Ctrl+Left: ignored
};

KeyCode keyOf(std::uint8_t byte) {
  return byte < 16 ? EditingKeys[byte] : KeyCode{byte};
}

// The line being edited and its echo on the grid model, as the editing rules make them.
class LineModel {
 public:
  explicit LineModel(GridModel& grid) : grid_(grid) {}
  const std::string& text() const { return text_; }

  void act(KeyCode code) {
    const long long length = static_cast<long long>(text_.size());
    switch (code) {
      case Backspace:
        if (position_ > 0) {
          move(-1);
          --position_;
          remove(1);
        }
        break;
      case Delete:
        if (position_ < length) remove(1);  // at the end it only beeps
        break;
      case Escape:
        move(-position_);
        position_ = 0;
        remove(length);
        break;
      case Left:
        if (position_ > 0) {
          move(-1);
          --position_;
        }
        break;
      case Right:
        if (position_ < length) {
          move(1);
          ++position_;
        }
        break;
      case Home:
        move(-position_);
        position_ = 0;
        break;
      case End:
        move(length - position_);
        position_ = length;
        break;
      case Up:
        if (position_ >= GridColumns) {
          move(-GridColumns);
          position_ -= GridColumns;
        }
        break;
      case Down:
        if (position_ + GridColumns <= length) {
          move(GridColumns);
          position_ += GridColumns;
        }
        break;
      case Tab:
        insert(std::string(static_cast<std::size_t>(8 - position_ % 8), ' '));
        break;
      default:
        if (code >= 32 && code <= 255) insert(std::string(1, static_cast<char>(code)));
    }
  }

  // Enter: the cursor goes to the cell just after the text, then the line end if asked.
  void finish(bool newLineAfter) {
    move(static_cast<long long>(text_.size()) - position_);
    if (newLineAfter) grid_.printText("", true);
  }

 private:
  static long long index(screen::CellPosition at) {
    return static_cast<long long>(at.row - 1) * GridColumns + (at.column - 1);
  }

  // The cell `cells` places further in reading order; the first cell below the grid is
  // reached by a line end from the last cell, any other cell off the grid not at all.
  void move(long long cells) { moveFrom(index(grid_.cursor()), cells); }

  void moveFrom(long long from, long long cells) {
    const long long target = from + cells;
    long long row = target / GridColumns;
    long long column = target % GridColumns;
    if (column < 0) {  // floor division: a cell left of the first one is on the row above
      column += GridColumns;
      --row;
    }
    if (row == GridRows && column == 0) {
      grid_.locate(GridRows, GridColumns);
      grid_.printText("", true);
    } else if (row >= 0 && row < GridRows) {
      grid_.locate(static_cast<int>(row) + 1, static_cast<int>(column) + 1);
    }
  }

  void insert(const std::string& added) {
    const screen::CellPosition start = grid_.cursor();
    text_.insert(static_cast<std::size_t>(position_), added);
    const long long printed = static_cast<long long>(text_.size()) - position_;
    grid_.printText(std::string_view(text_).substr(static_cast<std::size_t>(position_)), false);
    const long long n = static_cast<long long>(added.size());
    if (index(start) + printed <= static_cast<long long>(GridRows) * GridColumns) {
      grid_.locate(start.row, start.column);
      move(n);
    } else {
      // The printing scrolled, taking the start cell up with it: back from where it ended
      // (the cell after the last one when it ended in the last cell), by nothing when the
      // characters were appended.
      const long long end = index(grid_.cursor()) + (grid_.wrapPending() ? 1 : 0);
      moveFrom(end, -(printed - n));
    }
    position_ += n;
  }

  void remove(long long count) {
    const screen::CellPosition start = grid_.cursor();
    text_.erase(static_cast<std::size_t>(position_), static_cast<std::size_t>(count));
    grid_.printText(text_.substr(static_cast<std::size_t>(position_)) +
                        std::string(static_cast<std::size_t>(count), ' '),
                    false);
    grid_.locate(start.row, start.column);
  }

  GridModel& grid_;
  std::string text_;
  long long position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::openHeadlessScreen();
  fuzz::Input in(data, size);
  fuzz::emptyKeyQueue();
  static fuzz::ExpectedPage expected;
  GridModel model(&expected);
  fuzz::startFromBlankPage(expected, screen::storedColour(0x000044));
  screen::setColours(0xFFFFFF, 0x000044);
  model.setColours(0xFFFFFF, 0x000044);

  // A start anywhere on the grid; a start byte with its top bit set first fills the last
  // cell, so that readLine begins by settling the pending wrap.
  const std::uint8_t startRow = in.byte();
  const std::uint8_t startColumn = in.byte();
  if (startRow & 0x80) {
    screen::locate(GridRows, GridColumns);
    screen::printText("#", false);
    model.locate(GridRows, GridColumns);
    model.printText("#", false);
  }
  screen::locate(startRow % GridRows + 1, startColumn % GridColumns + 1);
  model.locate(startRow % GridRows + 1, startColumn % GridColumns + 1);

  while (!in.empty()) {
    const std::uint8_t colours = in.byte();
    const auto foreground = static_cast<screen::ColourValue>((colours & 7) * 0x242424u);
    const auto background =
        static_cast<screen::ColourValue>(((colours >> 3) & 7) * 0x121212u + 0x000040u);
    screen::setColours(foreground, background);
    model.setColours(foreground, background);
    const bool newLineAfter = (colours & 0x40) != 0;

    const int count = std::min<int>(in.byte() % (MaxKeysPerLine + 1), static_cast<int>(in.left()));
    std::vector<KeyCode> keys;
    model.settlePendingWrap();  // readLine's first act
    LineModel line(model);
    for (int i = 0; i < count; ++i) {
      const std::uint8_t byte = in.byte();
      if (byte == 10 || byte == 13) continue;  // a line end here would end the line early
      keys.push_back(keyOf(byte));
      line.act(keys.back());
    }
    keys.push_back(Enter);
    line.finish(newLineAfter);

    fuzz::pushKeys(keys);
    const screen::Text typed = screen::readLine("", false, newLineAfter);
    FUZZ_CHECK(!screen::keyWaiting(), "readLine left keys in the queue");
    FUZZ_CHECK(typed == line.text(), "readLine returned %zu bytes \"%s\", the edits make \"%s\"",
               typed.size(), typed.c_str(), line.text().c_str());
    const screen::CellPosition at = screen::cursorPosition();
    const screen::CellPosition want = model.cursor();
    FUZZ_CHECK(at.row == want.row && at.column == want.column,
               "the cursor ends at (%d, %d), the model says (%d, %d)", at.row, at.column, want.row,
               want.column);
    fuzz::checkPage(expected, "readLine");
  }
  return 0;
}
