// The text cells as a person sees them: every test draws through the text screen and
// reads the page back into characters and colours.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "screen/display/display.h"
#include "screen/display/testing.h"
#include "screen/lifecycle.h"
#include "screen/painting.h"
#include "screen/text.h"
#include "support/captured_output.h"
#include "support/cell_reader.h"
#include "support/headless_platform.h"
#include "support/headless_screen.h"

namespace {

using support::CellGrid;
using support::page;

// A row as the reader gives it: the text, then blank cells up to column 100. (The row is
// made whole first and the text copied in: growing a short string in place makes GCC 14
// warn, wrongly, of an overflow.)
std::string line(std::string_view text) {
  // The row is built at its full 100 columns first and its start overwritten, so line("AB") gives
  // "AB" and then 98 spaces, and line("") gives 100 spaces, which is what an untouched row reads.
  std::string row(100, ' ');
  row.replace(0, text.size(), text);
  return row;
}

// Every test in this fixture starts on the headless screen with white on black and a cleared page,
// so any cell a test does not draw reads as a blank with background 0x0000.
class TextCells : public support::HeadlessScreen {
 protected:
  void SetUp() override {
    HeadlessScreen::SetUp();
    // If the base SetUp failed fatally, the screen calls below are skipped rather than run against
    // a screen that is not there.
    if (HasFatalFailure()) return;
    screen::setColours(0xFFFFFF, 0x000000);
    screen::clearScreen();
  }

  // Turns the CellPosition into a (row, column) pair, so EXPECT_EQ can compare it with
  // std::make_pair and print both sides when they differ.
  static std::pair<int, int> cursor() {
    const screen::CellPosition at = screen::cursorPosition();
    return {at.row, at.column};
  }
  // Writes "r1" to "r37" at the start of the rows, so that a scroll shows where each went.
  static void labelRows() {
    // Rows 1 to 37 are the whole grid (gridSize is checked to be 37 rows below). Each label is
    // printed without a line end, so writing one cannot scroll the others.
    for (int row = 1; row <= 37; ++row) {
      screen::locate(row, 1);
      screen::printText("r" + std::to_string(row), false);
    }
  }
};

// 0xFFFFFF is stored as 0xFFFF and 0x000044 as 0x0008, because blue 0x44 / 8 = 8. Column 7 lies
// past the six characters, so its background comes from clearScreen.
TEST_F(TextCells, PrintsInColours) {
  screen::setColours(0xFFFFFF, 0x000044);
  screen::clearScreen();
  screen::locate(34, 1);
  screen::printText(" > OK.", true);
  const CellGrid grid = page();
  EXPECT_EQ(grid.rowText(34), line(" > OK."));
  EXPECT_EQ(grid.at(34, 2).foreground, 0xFFFF);
  EXPECT_EQ(grid.at(34, 2).background, 0x0008);
  EXPECT_EQ(grid.at(34, 7).background, 0x0008);  // the cleared background around it
  EXPECT_EQ(cursor(), std::make_pair(35, 1));
}

// One byte case. A row of 0 means no locate, so `text` goes on from wherever `before` left the
// cursor. The beep count is the probe's increase during the case.
struct ByteCase {
  const char* what;
  std::string before;  // printed from row 5, column 1 first
  int row, column;     // then the cursor is placed here (0, 0: left where `before` ended)
  std::string text;
  std::string row5, row6;  // what rows 5 and 6 read afterwards
  int endRow, endColumn;
  int beeps;
};

// The tab stops are columns 1 + 8k, counted past the row's end. From column 97 the next stop is
// 105, so 8 spaces go out: 4 fill columns 97 to 100 and 4 start row 6, leaving the cursor at 6,5.
// From column 100 the same stop takes 5 spaces.
TEST_F(TextCells, EachByteActsByItsRule) {
  const std::string xs(100, 'x');
  const ByteCase cases[] = {
      {"a bell sounds and draws nothing", "", 5, 1, "A\aB", "AB", "", 5, 3, 1},
      {"bells alone move nothing", "", 5, 7, "\a\a", "", "", 5, 7, 2},
      {"backspace moves left and erases nothing", "", 5, 1, "AB\bC", "AC", "", 5, 3, 0},
      {"backspace stops at column 1", "", 5, 1, "A\b\b\bB", "B", "", 5, 2, 0},
      {"backspace never goes back to the previous row", xs, 0, 0, "\bY", xs, "Y", 6, 2, 0},
      {"tab from column 1 writes 8 spaces", "ABCDEFGHIJ", 5, 1, "\t", "        IJ", "", 5, 9, 0},
      {"tab from column 4 reaches column 9", "ABCDEFGHIJ", 5, 4, "\t", "ABC     IJ", "", 5, 9, 0},
      {"tab at column 9 reaches column 17", "", 5, 9, "\tZ", "                Z", "", 5, 18, 0},
      {"tab at column 97 runs 4 spaces into the next row", xs + "yyyyyy", 5, 97, "\t",
       xs.substr(0, 96), "    yy", 6, 5, 0},
      {"tab at column 100 writes 5 spaces", xs + "yyyyyy", 5, 100, "\t", xs.substr(0, 99), "    yy",
       6, 5, 0},
      {"line feed goes to column 1 of the next row", "", 5, 3, "A\nB", "  A", "B", 6, 2, 0},
      {"carriage return goes to column 1 of the same row", "", 5, 1, "ABC\rX", "XBC", "", 5, 2, 0},
      {"other control bytes draw their shapes", "", 5, 1, "\x01\x02\x0B\x0C\x1B\x7F",
       "\x01\x02\x0B\x0C\x1B\x7F", "", 5, 7, 0},
      {"bytes above 127 draw code page 437 shapes", "", 5, 1, "\x80\xA4\xB3\xC9",
       "\x80\xA4\xB3\xC9", "", 5, 5, 0},
      {"byte 0 is a character, not the end of the text", "", 5, 1, std::string("A\0B", 3), "A B",
       "", 5, 4, 0},
      // Cells that already show the text, or were changed by it, before a byte that acts.
      {"a byte that acts after cells showing the text", "ABC", 5, 1, "AB\rX", "XBC", "", 5, 2, 0},
      {"a byte that acts after a changed cell", "ABC", 5, 1, "Z\bY", "YBC", "", 5, 2, 0},
      {"a long text changing only a cell past the 64th", std::string(70, 'x'), 5, 1,
       std::string(66, 'x') + "Qxxx", std::string(66, 'x') + "Qxxx", "", 5, 71, 0},
  };
  // The screen is cleared before each case so that no earlier case leaves cells behind. The
  // probe's beeps add up across cases, so each case counts only its own increase.
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.what);
    screen::clearScreen();
    const int beepsBefore = probe->beeps;
    screen::locate(5, 1);
    screen::printText(c.before, false);
    // A row of 0 skips the locate, which is the "left where `before` ended" case. For 100 x's that
    // is a full row 5.
    if (c.row != 0) screen::locate(c.row, c.column);
    screen::printText(c.text, false);
    const CellGrid grid = page();
    EXPECT_EQ(grid.rowText(5), line(c.row5));
    EXPECT_EQ(grid.rowText(6), line(c.row6));
    EXPECT_EQ(cursor(), std::make_pair(c.endRow, c.endColumn));
    EXPECT_EQ(probe->beeps - beepsBefore, c.beeps);
  }
}

// Byte 0 and byte 0xDB each fill the whole cell with one colour. Byte 0 takes the background
// 0x0000AA, stored as 0x0015. 0xDB takes the foreground 0xFFFF00, stored as 31 << 11 | 63 << 5 =
// 0xFFE0. The reader reports such a cell as ' ' with equal foreground and background.
TEST_F(TextCells, BlankAndFullBlockPaintTheWholeCell) {
  screen::setColours(0xFFFF00, 0x0000AA);
  screen::locate(5, 1);
  screen::printText(std::string("\0\xDB", 2), false);
  const CellGrid grid = page();
  // A cell of one colour reads as a blank in that colour.
  EXPECT_EQ(grid.at(5, 1).character, ' ');
  EXPECT_EQ(grid.at(5, 1).foreground, 0x0015);
  EXPECT_EQ(grid.at(5, 1).background, 0x0015);
  EXPECT_EQ(grid.at(5, 2).character, ' ');
  EXPECT_EQ(grid.at(5, 2).foreground, 0xFFE0);
  EXPECT_EQ(grid.at(5, 2).background, 0xFFE0);
  EXPECT_EQ(grid.at(5, 3).background, 0x0000);
  EXPECT_EQ(cursor(), std::make_pair(5, 3));
}

// A full row above the last one puts the cursor straight on column 1 of the next row. locate(4, 0)
// then keeps that column 1 and returns 0.
TEST_F(TextCells, HundredCharactersWrapToColumnOneOfTheNextRow) {
  screen::locate(33, 1);
  screen::printText(std::string(100, '-'), false);
  EXPECT_EQ(page().rowText(33), std::string(100, '-'));
  EXPECT_EQ(page().rowText(34), line(""));
  EXPECT_EQ(cursor(), std::make_pair(34, 1));
  EXPECT_EQ(screen::locate(4, 0), 0);
  EXPECT_EQ(cursor(), std::make_pair(4, 1));
}

// The full row has already moved the cursor to 3,1, so the line end goes on to 4,1 and row 3 keeps
// its text.
TEST_F(TextCells, LineEndAfterAFullRowSkipsTheRowBelow) {
  screen::locate(3, 1);
  screen::printText("keep", false);
  screen::locate(2, 1);
  screen::printText(std::string(100, '='), true);
  EXPECT_EQ(page().rowText(2), std::string(100, '='));
  EXPECT_EQ(page().rowText(3), line("keep"));
  EXPECT_EQ(cursor(), std::make_pair(4, 1));
}

// One way of leaving the wrap after a full row 37 pending, and where "b" then lands. `scrolled`
// chooses which rows the test checks.
struct PendingCase {
  const char* what;
  void (*between)();  // what happens between filling row 37 and printing "b"
  std::pair<int, int> cursorBetween;
  bool scrolled;      // whether the grid moved up before "b"
  int bRow, bColumn;  // where "b" lands
  std::pair<int, int> cursorAfter;
  int beeps;
};

// The cases show what settles the wrap and what cancels it. A refused locate leaves it pending.
// locate(4, 0) cancels it but keeps column 100, so "b" overwrites 4,100 and the cursor goes on to
// 5,1. locate(0, 0) cancels it in place, so "b" overwrites 37,100 and leaves the wrap pending once
// more.
TEST_F(TextCells, FillingRow37LeavesTheWrapPending) {
  const PendingCase cases[] = {
      {"nothing", [] {}, {37, 100}, true, 37, 1, {37, 2}, 0},
      {"an empty text keeps it",
       [] { screen::printText("", false); },
       {37, 100},
       true,
       37,
       1,
       {37, 2},
       0},
      {"a refused locate keeps it",
       [] { EXPECT_EQ(screen::locate(38, 1), 1); },
       {37, 100},
       true,
       37,
       1,
       {37, 2},
       0},
      {"locate(4, 0) cancels it and keeps column 100",
       [] { screen::locate(4, 0); },
       {4, 100},
       false,
       4,
       100,
       {5, 1},
       0},
      {"locate(0, 0) only cancels it",
       [] { EXPECT_EQ(screen::locate(0, 0), 0); },
       {37, 100},
       false,
       37,
       100,
       {37, 100},
       0},
      {"settlePendingWrap makes the line advance",
       [] { screen::settlePendingWrap(); },
       {37, 1},
       true,
       37,
       1,
       {37, 2},
       0},
      {"a bell alone settles it",
       [] { screen::printText("\a", false); },
       {37, 1},
       true,
       37,
       1,
       {37, 2},
       1},
  };
  const std::string as(100, 'a');
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(c.what);
    screen::clearScreen();
    labelRows();
    screen::locate(37, 1);
    screen::printText(as, false);
    // The last cell is filled but nothing has scrolled yet.
    EXPECT_EQ(cursor(), std::make_pair(37, 100));
    EXPECT_EQ(page().rowText(36), line("r36"));
    EXPECT_EQ(page().rowText(37), as);

    // The beep count is taken before `between`, so the bell case counts only its own beep.
    const int beepsBefore = probe->beeps;
    c.between();
    EXPECT_EQ(cursor(), c.cursorBetween);
    screen::printText("b", false);
    const CellGrid grid = page();
    // After one scroll, row 1 reads "r2" and the a's sit on row 36. Without a scroll only columns
    // 1 to 99 of row 37 are compared, because column 100 may now hold the "b".
    if (c.scrolled) {
      EXPECT_EQ(grid.rowText(1), line("r2"));
      EXPECT_EQ(grid.rowText(36), as);
    } else {
      EXPECT_EQ(grid.rowText(1), line("r1"));
      EXPECT_EQ(grid.rowText(36), line("r36"));
      EXPECT_EQ(grid.text(37, 1, 99), as.substr(0, 99));
    }
    EXPECT_EQ(grid.at(c.bRow, c.bColumn).character, 'b');
    EXPECT_EQ(cursor(), c.cursorAfter);
    EXPECT_EQ(probe->beeps - beepsBefore, c.beeps);
  }
}

// Unlike a bell printed on its own after the fill, a bell in the same text as the fill leaves the
// wrap pending. Row 36 still reading "r36" shows that nothing scrolled.
TEST_F(TextCells, ABellAfterTheLastCellLeavesTheWrapPending) {
  labelRows();
  screen::locate(37, 1);
  screen::printText(std::string(100, 'a') + "\a", false);
  EXPECT_EQ(cursor(), std::make_pair(37, 100));
  EXPECT_EQ(page().rowText(36), line("r36"));
  EXPECT_EQ(probe->beeps, 1);
}

// The pending wrap scrolls once and the line end scrolls again. Row 1 therefore reads "r3", the
// a's end up on row 35, and two blank rows follow.
TEST_F(TextCells, FullLastRowWithLineEndScrollsTwice) {
  labelRows();
  screen::locate(37, 1);
  screen::printText(std::string(100, 'a'), true);
  const CellGrid grid = page();
  EXPECT_EQ(grid.rowText(1), line("r3"));
  EXPECT_EQ(grid.rowText(34), line("r36"));
  EXPECT_EQ(grid.rowText(35), std::string(100, 'a'));
  EXPECT_EQ(grid.rowText(36), line(""));
  EXPECT_EQ(grid.rowText(37), line(""));
  EXPECT_EQ(cursor(), std::make_pair(37, 1));
}

TEST_F(TextCells, LineEndOnTheLastRowScrollsAtOnceAndSparesTheLinesBelowTheGrid) {
  screen::setColours(0xFFFFFF, 0x00FF00);
  screen::clearScreen();
  labelRows();
  screen::setColours(-1, 0x0000AA);
  screen::locate(37, 5);
  screen::printText("", true);
  const CellGrid grid = page();
  for (int row = 1; row <= 36; ++row) {
    EXPECT_EQ(grid.rowText(row), line("r" + std::to_string(row + 1))) << "row " << row;
    EXPECT_EQ(grid.at(row, 50).background, 0x07E0) << "row " << row;
  }
  EXPECT_EQ(grid.rowText(37), line(""));
  for (int column = 1; column <= 100; ++column)
    ASSERT_EQ(grid.at(37, column).background, 0x0015) << "column " << column;
  EXPECT_EQ(cursor(), std::make_pair(37, 1));

  // The 8 pixel lines below row 37 kept the colour of the last clearing...
  const std::uint16_t* pixels = screen::shownPage();
  for (int i = 592 * 800; i < 600 * 800; ++i) ASSERT_EQ(pixels[i], 0x07E0) << "pixel " << i;
  // ...and only clearing paints them.
  screen::clearScreen();
  for (int i = 592 * 800; i < 600 * 800; ++i) ASSERT_EQ(pixels[i], 0x0015) << "pixel " << i;
}

// 45 full rows from row 1 wrap 44 times. After row 37 the last 8 wraps each scroll once, so row r
// shows letter 'A' + 7 + r: row 1 shows 'I', which is k = 8. The 45th row's wrap stays pending at
// 37,100.
TEST_F(TextCells, LongTextScrollsAsManyRowsAsItNeeds) {
  std::string text;
  for (int k = 0; k < 45; ++k) text += std::string(100, static_cast<char>('A' + k));
  screen::printText(text, false);
  const CellGrid grid = page();
  // 45 full rows from row 1: the first 8 scrolled away and the last one waits to wrap.
  for (int row = 1; row <= 37; ++row)
    EXPECT_EQ(grid.rowText(row), std::string(100, static_cast<char>('A' + 7 + row))) << row;
  EXPECT_EQ(cursor(), std::make_pair(37, 100));
}

// 36 line feeds reach row 37, and the other 44 each scroll. That is more than the 37 rows, so
// every label scrolls out and each row scrolled in takes background 0x0015.
TEST_F(TextCells, MoreLineEndsThanRowsLeaveOnlyTheBackground) {
  labelRows();
  screen::setColours(-1, 0x0000AA);
  screen::locate(1, 1);
  screen::printText(std::string(80, '\n') + "Z", false);
  const CellGrid grid = page();
  for (int row = 1; row <= 36; ++row) {
    EXPECT_EQ(grid.rowText(row), line("")) << row;
    EXPECT_EQ(grid.at(row, 1).background, 0x0015) << row;
  }
  EXPECT_EQ(grid.rowText(37), line("Z"));
  EXPECT_EQ(cursor(), std::make_pair(37, 2));
}

// The tab writes spaces in columns 97 to 100 of row 37 in 0x0015, scrolls once, then writes 4 more
// spaces and leaves the cursor at 37,5. The old row 37, now row 36, keeps SetUp's black in column
// 96.
TEST_F(TextCells, TabBelowTheLastRowScrollsBeforeItsNextSpace) {
  labelRows();
  screen::setColours(-1, 0x0000AA);
  screen::locate(37, 97);
  screen::printText("\t", false);
  const CellGrid grid = page();
  EXPECT_EQ(grid.rowText(35), line("r36"));
  EXPECT_EQ(grid.rowText(36), line("r37"));
  EXPECT_EQ(grid.at(36, 96).background, 0x0000);
  EXPECT_EQ(grid.at(36, 97).background, 0x0015);
  EXPECT_EQ(grid.at(36, 100).background, 0x0015);
  EXPECT_EQ(grid.rowText(1), line("r2"));
  EXPECT_EQ(cursor(), std::make_pair(37, 5));
}

// Any value off the grid refuses the whole call: it returns 1 and leaves the cursor alone, even
// when the other value is 0. A 0 keeps that coordinate, so (0, 5) from 10,20 gives 10,5.
TEST_F(TextCells, LocateRefusesPositionsOffTheGrid) {
  struct LocateCase {
    int row, column, status;
    std::pair<int, int> cursorAfter;
  };
  const LocateCase cases[] = {
      {38, 1, 1, {10, 20}},  {1, 101, 1, {10, 20}}, {-1, 1, 1, {10, 20}},    {1, -5, 1, {10, 20}},
      {0, 101, 1, {10, 20}}, {38, 0, 1, {10, 20}},  {37, 100, 0, {37, 100}}, {1, 1, 0, {1, 1}},
      {0, 5, 0, {10, 5}},    {5, 0, 0, {5, 20}},    {0, 0, 0, {10, 20}},
  };
  for (const LocateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "locate(" << c.row << ", " << c.column << ")");
    screen::locate(10, 20);
    EXPECT_EQ(screen::locate(c.row, c.column), c.status);
    EXPECT_EQ(cursor(), c.cursorAfter);
  }
  EXPECT_EQ(screen::gridSize().column, 100);
  EXPECT_EQ(screen::gridSize().row, 37);
}

// The colours are packed as in the 5-6-5 format. For 0xAAEEAA: 0xAA / 8 = 21 gives 0xA800, 0xEE /
// 4 = 59 gives 0x0760, and 0xAA / 8 = 0x15; together they make 0xAF75. In 0x7F000044 the bits
// above 24 are dropped, giving 0x0008.
TEST_F(TextCells, ColourValuesAreStoredWithTheirLowBitsCut) {
  const std::pair<screen::ColourValue, std::uint16_t> cases[] = {
      {0x000044, 0x0008}, {0xAAEEAA, 0xAF75}, {0xFFFFFF, 0xFFFF}, {0x00FF00, 0x07E0},
      {0x0000AA, 0x0015}, {0x00FD88, 0x07F1}, {0x003788, 0x01B1}, {0x7F000044, 0x0008},
  };
  for (const auto& [value, stored] : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << value);
    screen::locate(5, 1);
    screen::setColours(value, 0x000000);
    screen::printText("A", false);
    screen::setColours(0x000000, value);
    screen::printText("A ", false);
    const CellGrid grid = page();
    EXPECT_EQ(grid.at(5, 1).character, 'A');
    EXPECT_EQ(grid.at(5, 1).foreground, stored);
    EXPECT_EQ(grid.at(5, 1).background, 0x0000);
    EXPECT_EQ(grid.at(5, 2).character, 'A');
    EXPECT_EQ(grid.at(5, 2).foreground, 0x0000);
    EXPECT_EQ(grid.at(5, 2).background, stored);
    // A space is its whole cell in the background.
    EXPECT_EQ(grid.at(5, 3).foreground, stored);
    EXPECT_EQ(grid.at(5, 3).background, stored);
  }
}

// The cases run in order, and each one's "A" lands one column right of the one before. Both -1 and
// -2 keep the colour set by the previous case, while 0 is black.
TEST_F(TextCells, NegativeColoursKeepAndHighBitsAreIgnored) {
  struct ColourCase {
    screen::ColourValue foreground, background;
    std::uint16_t shownForeground, shownBackground;
  };
  const ColourCase cases[] = {
      {0x7F000000, 0x01000044, 0x0000, 0x0008},  // black on 0x0008
      {0xFFFF00, 0x0000AA, 0xFFE0, 0x0015},
      {-1, -1, 0xFFE0, 0x0015},  // both kept
      {-2, 0, 0xFFE0, 0x0000},   // the foreground kept, a black background
      {0x00FF00, -1, 0x07E0, 0x0000},
  };
  int column = 1;
  for (const ColourCase& c : cases) {
    screen::setColours(c.foreground, c.background);
    screen::printText("A", false);
    const support::Cell cell = page().at(1, column++);
    EXPECT_EQ(cell.character, 'A');
    EXPECT_EQ(cell.foreground, c.shownForeground) << std::hex << c.foreground;
    EXPECT_EQ(cell.background, c.shownBackground) << std::hex << c.background;
  }
}

// The background's green is 255 - 2i and its blue is 0x88, which becomes 17 = 0x11. Green is cut
// to green / 4, so 253 / 4 = 63 stands alone in column 1, and each pair from columns 2 and 3 up to
// 98 and 99 shares a value (251 and 249 both give 62). Column 100 gives 55 / 4 = 13. That makes 1
// + 49 + 1 = 51 colours.
TEST_F(TextCells, GradientBarShowsFiftyOneColours) {
  screen::locate(3, 1);
  for (int i = 1; i <= 100; ++i) {
    screen::setColours(0x0000AA, (255 - 2 * i) << 8 | 0x88);
    screen::printText(" ", false);
  }
  EXPECT_EQ(cursor(), std::make_pair(4, 1));
  const CellGrid grid = page();
  std::set<std::uint16_t> colours;
  for (int column = 1; column <= 100; ++column) {
    const support::Cell& cell = grid.at(3, column);
    EXPECT_EQ(cell.character, ' ');
    EXPECT_EQ(cell.foreground, cell.background) << "column " << column;
    colours.insert(cell.background);
  }
  EXPECT_EQ(colours.size(), 51u);
  EXPECT_EQ(grid.at(3, 1).background, 0x07F1);
  EXPECT_EQ(grid.at(3, 2).background, 0x07D1);
  EXPECT_EQ(grid.at(3, 100).background, 0x01B1);
  for (int column = 2; column < 100; column += 2)
    EXPECT_EQ(grid.at(3, column).background, grid.at(3, column + 1).background) << column;
  for (int column = 1; column < 100; column += 2)
    EXPECT_NE(grid.at(3, column).background, grid.at(3, column + 1).background) << column;
}

// The page is copied before and after so the test can show that no pixel changed. A line end above
// the last row only moves the cursor, from 10,20 to 11,1.
TEST_F(TextCells, EmptyTextChangesNothingButItsLineEnd) {
  labelRows();
  screen::locate(10, 20);
  const std::vector<std::uint16_t> before(screen::shownPage(), screen::shownPage() + 800 * 600);
  screen::printText("", false);
  EXPECT_EQ(cursor(), std::make_pair(10, 20));
  screen::printText("", true);
  EXPECT_EQ(cursor(), std::make_pair(11, 1));
  screen::settlePendingWrap();  // nothing pending: nothing happens
  EXPECT_EQ(cursor(), std::make_pair(11, 1));
  const std::vector<std::uint16_t> after(screen::shownPage(), screen::shownPage() + 800 * 600);
  EXPECT_TRUE(before == after);
}

TEST_F(TextCells, DrawingFlagsTheLinesItWrote) {
  screen::closeScreen();
  support::useHeadless<support::ShowsNothingPlatform>(probe);
  screen::openScreen();
  ASSERT_TRUE(screen::screenReady());
  auto flagged = [] {
    std::vector<int> lines;
    for (int y = 0; y < 600; ++y)
      if (screen::lineChanged(y)) lines.push_back(y);
    return lines;
  };
  auto range = [](int first, int last) {
    std::vector<int> lines;
    for (int y = first; y <= last; ++y) lines.push_back(y);
    return lines;
  };
  EXPECT_EQ(flagged(), range(0, -1));

  screen::locate(3, 5);
  screen::printText("AB", false);
  screen::printText("", true);  // a line end above the last row writes nothing
  EXPECT_EQ(flagged(), range(32, 47));

  screen::locate(37, 1);
  screen::printText(std::string(100, 'a'), false);  // the last row, not scrolled yet
  std::vector<int> expected = range(32, 47);
  const std::vector<int> row37 = range(576, 591);
  expected.insert(expected.end(), row37.begin(), row37.end());
  EXPECT_EQ(flagged(), expected);

  // A scroll flags every line of the grid, 0 to 591. Only clearScreen adds the 8 lines below the
  // grid.
  screen::settlePendingWrap();  // a scroll: the whole grid, not the lines below it
  EXPECT_EQ(flagged(), range(0, 591));

  screen::clearScreen();
  EXPECT_EQ(flagged(), range(0, 599));
}

// With the screen closed, each byte goes to standard output unchanged, byte 0 included. Each line
// end becomes "\r\n", even for an empty text.
TEST_F(TextCells, WithNoDisplayTextGoesToStandardOutput) {
  screen::closeScreen();
  ASSERT_FALSE(screen::screenReady());
  EXPECT_EQ(support::capturedStandardOutput([] {
              screen::printText("Error setting video mode!", true);
              screen::printText(std::string("a\0\xDB", 3), false);
              screen::printText("", true);
            }),
            "Error setting video mode!\r\n" + std::string("a\0\xDB", 3) + "\r\n");
}

// Every painting path the processor runs paints what the plain path paints: each byte as
// a glyph in several pairs of colours, in runs that change whole, in part and with gaps,
// the bytes that act among them, and a text as long as a row.
struct PathCase {
  const char* name;
  screen::PaintingPath path;
};

// Each instance paints the same scene on the plain path and on one wide path, then compares the
// two whole pages. SetUp installs a fresh headless probe. TearDown restores the best path and
// removes the platform, so later tests get neither the path nor the platform.
class PaintingPaths : public testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    support::useHeadless(std::make_shared<support::HeadlessPlatform::Probe>());
  }
  void TearDown() override {
    screen::usePaintingPath(screen::bestPaintingPath());
    screen::usePlatform(nullptr);
  }

  // Four colour pairs, each with four runs of 64 bytes, give rows 1 to 16, which cover all 256
  // bytes in every pair. The pair 0x808080 on 0x808080 paints foreground and background in the
  // same colour. The start column 1 + row % 7 shifts each run's alignment.
  static std::vector<std::uint16_t> pageAfterScene(screen::PaintingPath path) {
    screen::usePaintingPath(path);
    screen::openScreen();
    EXPECT_TRUE(screen::screenReady());
    const std::pair<screen::ColourValue, screen::ColourValue> colours[] = {
        {0xFFFFFF, 0x000044}, {0x00FF00, 0x000000}, {0x123456, 0xFEDCBA}, {0x808080, 0x808080}};
    int row = 1;
    for (const auto& [foreground, background] : colours) {
      screen::setColours(foreground, background);
      for (int first = 0; first < 256; first += 64, ++row) {
        std::string text(64, ' ');
        for (int i = 0; i < 64; ++i)
          text[static_cast<std::size_t>(i)] = static_cast<char>(first + i);
        screen::locate(row, 1 + row % 7);
        screen::printText(text, false);
        // The same run again with every third byte changed: cells with gaps between.
        for (std::size_t i = 0; i < text.size(); i += 3)
          text[i] = static_cast<char>(text[i] ^ 0x5A);
        screen::locate(row, 1 + row % 7);
        screen::printText(text, false);
      }
    }
    // The scene ends with a row of 100 full blocks. It then prints "01 02" and "01 12" at the same
    // place, which differ in one cell, the second with a line end.
    screen::setColours(0xAAEEAA, 0x0000AA);
    screen::locate(20, 1);
    screen::printText(std::string(100, '\xDB'), false);  // a whole row
    screen::locate(21, 95);
    screen::printText("01 02", false);
    screen::locate(21, 95);
    screen::printText("01 12", true);
    // The page is copied before closeScreen, so the next call opens a fresh screen on its own
    // path.
    const std::vector<std::uint16_t> page(screen::shownPage(), screen::shownPage() + 800 * 600);
    screen::closeScreen();
    return page;
  }
};

// A path this processor cannot run is skipped rather than reported as a failure.
TEST_P(PaintingPaths, PaintTheSamePixelsAsThePlainPath) {
  if (!screen::paintingPathRuns(GetParam().path))
    GTEST_SKIP() << "this processor does not run the " << GetParam().name << " path";
  const std::vector<std::uint16_t> plain = pageAfterScene(screen::PaintingPath::Plain);
  // This checks that usePaintingPath took effect, so the comparison really sets the plain path
  // against the chosen one.
  EXPECT_EQ(screen::paintingPath(), screen::PaintingPath::Plain);
  const std::vector<std::uint16_t> wide = pageAfterScene(GetParam().path);
  EXPECT_EQ(screen::paintingPath(), GetParam().path);
  EXPECT_TRUE(wide == plain);
}

// The instance names come from each case's `name`, for example
// Wide/PaintingPaths.PaintTheSamePixelsAsThePlainPath/Avx2.
INSTANTIATE_TEST_SUITE_P(Wide, PaintingPaths,
                         testing::Values(PathCase{"Avx2", screen::PaintingPath::Avx2},
                                         PathCase{"Avx512", screen::PaintingPath::Avx512}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
