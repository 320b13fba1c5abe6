#include "lister/lister.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "screen/keyboard.h"
#include "screen/lifecycle.h"
#include "screen/system/memory.h"
#include "screen/values.h"

namespace lister {

using screen::availableMemory;
using screen::clearScreen;
using screen::decimalText;
using screen::DrawingRun;
using screen::GridColumns;
using screen::KeepColour;
using screen::locate;
using screen::openScreen;
using screen::PageCount;
using screen::parseInteger;
using screen::pollKey;
using screen::printInteger;
using screen::printReal;
using screen::printText;
using screen::readLine;
using screen::ScreenDepth;
using screen::ScreenHeight;
using screen::screenReady;
using screen::ScreenWidth;
using screen::setColours;
using screen::timerSeconds;
using screen::waitForKey;

namespace {

// A row of 100 spaces whose background falls from 0x00FD88 to 0x003788.
void drawGradientBar() {
  for (int i = 1; i <= GridColumns; ++i) {
    setColours(BarForeground, (255 - 2 * i) << 8 | 0x88);
    printText(" ", false);
  }
}

// The space bar ends the run, during the listing and while its labels are built.
bool spacePressed() {
  return pollKey() == " ";
}

}  // namespace

std::uint64_t labelTableAllowance(std::uint64_t available) {
  return std::max(available - available / 8, SmallTableBytes);
}

void LabelTable::Free::operator()(char* p) const {
  ::operator delete(p);
}

std::uint64_t LabelTable::bytesFor(std::int32_t n) {
  if (n < 1) return 0;
  // A slot: the label's length, its characters, a space. Slot 0 is never used. Labels
  // have at least two characters ("01" to "09"), even when n itself has one digit.
  const auto longest = std::max<std::uint64_t>(2, decimalText(n).size());
  return (std::uint64_t(n) + 1) * (longest + 2);
}

LabelTable::Outcome LabelTable::build(std::int32_t n, std::uint64_t memoryBytes,
                                      const std::function<bool()>& stopRequested) {
  slots_.reset();
  stride_ = 0;
  if (n < 1) return Outcome::Built;
  const std::uint64_t bytes = bytesFor(n);
  if (bytes > memoryBytes || bytes > std::numeric_limits<std::size_t>::max())
    return Outcome::NoMemory;
  slots_.reset(static_cast<char*>(::operator new(static_cast<std::size_t>(bytes), std::nothrow)));
  if (!slots_) return Outcome::NoMemory;
  stride_ = static_cast<std::int64_t>(bytes / (std::uint64_t(n) + 1));

  // The labels are counted in decimal in place, each one the one before plus one, so no
  // number is converted. `label` holds the digits and a space, and is copied whole.
  char label[16] = "01 ";
  std::size_t length = 2;
  for (std::int64_t i = 1; i <= n; ++i) {
    char* slot = slots_.get() + i * stride_;
    slot[0] = static_cast<char>(length);
    std::memcpy(slot + 1, label, length + 1);
    std::size_t at = length;
    while (at > 0 && label[at - 1] == '9') label[--at] = '0';
    if (at > 0) {
      ++label[at - 1];
    } else {
      // 99...9 + 1: one digit more.
      std::memmove(label + 1, label, length + 1);
      label[0] = '1';
      ++length;
    }
    if (i % LabelsPerStopCheck == 0 && stopRequested && stopRequested()) {
      slots_.reset();
      stride_ = 0;
      return Outcome::Stopped;
    }
  }
  return Outcome::Built;
}

bool drawFrame() {
  openScreen(ScreenWidth, ScreenHeight, ScreenDepth, PageCount, true);
  if (!screenReady()) {
    printText(VideoModeError, true);
    return false;
  }
  setColours(BannerForeground, ScreenBackground);
  clearScreen();
  locate(2, 1);
  printText(Banner, true);
  locate(3, 1);
  drawGradientBar();
  setColours(White, ScreenBackground);
  locate(4, 63);
  printText(WebAddress, true);
  locate(5, 1);
  drawGradientBar();
  locate(33, 1);
  drawGradientBar();
  return true;
}

std::int32_t askElementCount() {
  locate(4, 0);
  setColours(White, ScreenBackground);
  printText(Prompt, false);
  setColours(Green, KeepColour);
  const std::int32_t n = parseInteger(readLine("", false, true));
  setColours(White, ScreenBackground);
  locate(4, 63);
  printText(WebAddress, true);
  return n;
}

Listing listCombinations(std::int32_t n, const LabelTable& labels) {
  Listing listing;
  int row = FirstGridRow;
  int column = FirstGridColumn;
  setColours(Green, ScreenBackground);
  listing.startTime = timerSeconds();
  // One hold of the display for a column of entries, not one for each text.
  DrawingRun run;
  // 64-bit indices: with n at the top of the 32-bit range, f + 1 must not overflow.
  const std::int64_t last = n;
  for (std::int64_t a = 1; a <= last; ++a) {
    for (std::int64_t b = a + 1; b <= last; ++b) {
      for (std::int64_t c = b + 1; c <= last; ++c) {
        for (std::int64_t d = c + 1; d <= last; ++d) {
          for (std::int64_t e = d + 1; e <= last; ++e) {
            for (std::int64_t f = e + 1; f <= last; ++f) {
              locate(row, column);
              setColours(White, KeepColour);
              printText(labels.label(a), false);
              setColours(Green, KeepColour);
              printText(labels.label(b), false);
              setColours(White, KeepColour);
              printText(labels.label(c), false);
              setColours(Green, KeepColour);
              printText(labels.label(d), false);
              setColours(White, KeepColour);
              printText(labels.label(e), false);
              setColours(Green, KeepColour);
              printText(labels.labelAndSpace(f), true);
              if (row >= LastGridRow) {
                row = FirstGridRow;
                column = column >= 75 ? FirstGridColumn : column + GridPitch;
                run.letPassIn();
              } else {
                ++row;
              }
              ++listing.count;
              if (spacePressed()) return listing;
            }
          }
        }
      }
    }
  }
  listing.completed = true;
  return listing;
}

void showSummary(const Listing& listing, std::int32_t n) {
  locate(34, 0);
  setColours(White, KeepColour);
  printText(" >", false);
  printInteger(listing.count, false);
  printText(" COMBINACIONES POSIBLES DE", false);
  printInteger(n, false);
  printText(" ELEMENTOS TOMADOS DE 6 EN 6    ", true);
  printText(" > OK.", true);
  printText(" > TIEMPO INVERTIDO:", false);
  printReal(timerSeconds() - listing.startTime, false);
  printText(" segundos.", true);
}

void showNoMemory(std::int32_t n) {
  locate(34, 0);
  setColours(White, KeepColour);
  printText(" > NO HAY MEMORIA SUFICIENTE PARA", false);
  printInteger(n, false);
  printText(" ELEMENTOS.", true);
}

void waitForAnyKey() {
  // Between polls the program sleeps until the display thread queues a key, so an idle
  // wait keeps off the processor and a key ends it at once.
  while (pollKey().empty()) waitForKey();
}

int runLister() {
  if (!drawFrame()) return 0;
  const std::int32_t n = askElementCount();
  LabelTable labels;
  switch (labels.build(n, labelTableAllowance(availableMemory()), spacePressed)) {
    case LabelTable::Outcome::Built:
      break;
    case LabelTable::Outcome::NoMemory:
      showNoMemory(n);
      waitForAnyKey();
      return 0;
    case LabelTable::Outcome::Stopped:
      return 0;
  }
  const Listing listing = listCombinations(n, labels);
  if (!listing.completed) return 0;
  showSummary(listing, n);
  waitForAnyKey();
  return 0;
}

}  // namespace lister
