#include "screen/keyboard.h"

#include <chrono>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "screen/display/display.h"
#include "screen/display/key_queue.h"
#include "screen/system/clock.h"

namespace screen {
namespace {

// How long waitForKey sleeps when no display is open, and so no key can come.
constexpr auto NoDisplayKeyWait = std::chrono::seconds(1);

// The oldest key of the open display's queue; NoKey when none waits or none is open.
KeyCode takeKey() {
  KeyQueue* keys = displayKeyQueue();
  if (keys == nullptr || !keys->mayHoldKey()) return NoKey;
  lockDisplay();
  const KeyCode code = keys->take();
  unlockDisplay();
  return code;
}

// Waits for the next key and takes it; NoKey only when no display is open, since no key
// can come then.
KeyCode nextKey() {
  while (displayKeyQueue() != nullptr) {
    const KeyCode code = takeKey();
    if (code != NoKey) return code;
    waitForKey();
  }
  return NoKey;
}

// The text form of a key for the lister: "", one character, or 255 and the second one.
KeyText keyText(KeyCode code) {
  if (code <= 0) return KeyText();
  if (code <= 255) return KeyText(1, static_cast<char>(code));
  return KeyText{static_cast<char>(255), static_cast<char>((code >> 8) & 0xFF)};
}

// The line being edited, with the edit position, echoed at the cursor as it changes.
class LineEditor {
 public:
  LineEditor()
      : width_(gridSize().column),
        height_(gridSize().row),
        cells_(std::int64_t{gridSize().column} * gridSize().row) {}

  const Text& text() const { return text_; }

  void act(KeyCode code) {
    const std::size_t length = text_.size();
    switch (code) {
      case KeyBackspace:
        if (position_ > 0) {
          move(-1);
          --position_;
          remove(1);
        }
        break;
      case KeyDelete:
        if (position_ == length) {
          soundBeep();
        } else {
          remove(1);
        }
        break;
      case KeyEscape:
        move(-static_cast<std::int64_t>(position_));
        position_ = 0;
        remove(length);
        break;
      case KeyLeft:
        if (position_ > 0) {
          move(-1);
          --position_;
        }
        break;
      case KeyRight:
        if (position_ < length) {
          move(1);
          ++position_;
        }
        break;
      case KeyHome:
        move(-static_cast<std::int64_t>(position_));
        position_ = 0;
        break;
      case KeyEnd:
        moveToEnd();
        break;
      case KeyUp:
        if (position_ >= static_cast<std::size_t>(width_)) {
          move(-width_);
          position_ -= static_cast<std::size_t>(width_);
        }
        break;
      case KeyDown:
        if (position_ + static_cast<std::size_t>(width_) <= length) {
          move(width_);
          position_ += static_cast<std::size_t>(width_);
        }
        break;
      case KeyTab:
        insert(Text(8 - position_ % 8, ' '));
        break;
      default:
        if (code >= 32 && code <= 255) insert(Text(1, static_cast<char>(code)));
    }
  }

  void moveToEnd() {
    move(static_cast<std::int64_t>(text_.size() - position_));
    position_ = text_.size();
  }

 private:
  // The cell index of the cursor in reading order: (row - 1) * width + column - 1.
  std::int64_t here() const {
    const CellPosition at = cursorPosition();
    return std::int64_t{at.row - 1} * width_ + (at.column - 1);
  }

  // Puts the cursor on the cell of that index. The first cell below the last row is
  // reached by a line end from the last cell, which scrolls the grid; any other index off
  // the grid is refused and the cursor stays where it is.
  void place(std::int64_t index) {
    if (index == cells_) {
      locate(height_, width_);
      printText("", true);
    } else if (index >= 0 && index < cells_) {
      locate(static_cast<int>(index / width_) + 1, static_cast<int>(index % width_) + 1);
    }
  }
  void move(std::int64_t cells) { place(here() + cells); }

  // Inserts at the edit position and redraws the rest of the line after it.
  void insert(const Text& added) {
    const std::int64_t start = here();
    text_.insert(position_, added);
    const auto printed = static_cast<std::int64_t>(text_.size() - position_);
    printText(std::string_view(text_).substr(position_), false);
    // Where the printing ended, counted on the grid as it was before. Past the last cell
    // the grid scrolled up a row for each row the end went below, taking the printed
    // characters, and the cell after the inserted ones, up with it.
    std::int64_t end = start + printed;
    if (end > cells_) end -= ((end - 1) / width_ - (height_ - 1)) * width_;
    place(end - (printed - static_cast<std::int64_t>(added.size())));
    position_ += added.size();
  }

  // Removes count characters at the edit position; spaces blank the cells left over.
  void remove(std::size_t count) {
    const CellPosition start = cursorPosition();
    text_.erase(position_, count);
    printText(text_.substr(position_) + Text(count, ' '), false);
    locate(start.row, start.column);
  }

  int width_;
  int height_;
  std::int64_t cells_;
  Text text_;
  std::size_t position_ = 0;
};

// Tells the display what the line input is doing (setLineInput). The line goes as a copy;
// without memory for one it goes empty: the display's view of the line never changes how
// the line is read.
void tellLineInput(bool reading, const Text& line, CellPosition start) {
  std::string copy;
  try {
    copy = line;
  } catch (const std::bad_alloc&) {
    copy.clear();
  }
  setLineInput(reading, std::move(copy), start.row, start.column);
}

}  // namespace

KeyText pollKey() {
  return keyText(takeKey());
}

bool keyWaiting() {
  KeyQueue* keys = displayKeyQueue();
  if (keys == nullptr) return false;
  lockDisplay();
  const bool waiting = keys->waiting();
  unlockDisplay();
  return waiting;
}

void waitForKey() {
  if (KeyQueue* keys = displayKeyQueue()) {
    keys->waitForPush();
  } else {
    // No key can come: a caller that polls on stays off the processor all the same.
    std::this_thread::sleep_for(NoDisplayKeyWait);
  }
}

Text readLine(std::string_view prompt, bool questionMark, bool newLineAfter) {
  settlePendingWrap();
  if (!prompt.empty()) printText(prompt, false);
  if (questionMark) printText("? ", false);
  const CellPosition start = cursorPosition();
  tellLineInput(true, Text(), start);
  try {
    LineEditor editor;
    for (;;) {
      const KeyCode code = nextKey();
      if (code == KeyEnter || code == KeyLineFeed || code == NoKey) break;
      editor.act(code);
      tellLineInput(true, editor.text(), start);
    }
    editor.moveToEnd();
    tellLineInput(false, editor.text(), start);
    if (newLineAfter) printText("", true);
    return editor.text();
  } catch (const std::bad_alloc&) {
    // No memory for the line: the input ends with the empty text, where the cursor is.
    tellLineInput(false, Text(), start);
    if (newLineAfter) printText("", true);
    return Text();
  }
}

double timerSeconds() {
  return monotonicSeconds();
}

}  // namespace screen
