// The combination lister: the screen frame, the prompt for n, the label table, the
// listing of every six-number combination of 1 to n, the summary and the final wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "screen/text.h"

namespace lister {

using screen::ColourValue;

constexpr ColourValue ScreenBackground = 0x000044;
constexpr ColourValue BannerForeground = 0xAAEEAA;
constexpr ColourValue White = 0xFFFFFF;
constexpr ColourValue Green = 0x00FF00;
constexpr ColourValue BarForeground = 0x0000AA;

constexpr std::string_view Banner =
    "**************************  VARIACIONES DE n ELEMENTOS TOMADOS DE 6 EN 6  *****"
    " COMBINACIONES 1.0 **";
constexpr std::string_view WebAddress = "https://www.combinaciones.example/es";
constexpr std::string_view VideoModeError = "Error setting video mode!";
constexpr std::string_view Prompt = " > NUMERO DE ELEMENTOS A COMBINAR EN GRUPOS DE 6 (7-49): ";

static_assert(Banner.size() == 100);
static_assert(WebAddress.size() == 36);
static_assert(Prompt.size() == 57);

// The grid of the listing: 27 rows of 6 entries, filled column by column.
constexpr int FirstGridRow = 6;
constexpr int LastGridRow = 32;
constexpr int FirstGridColumn = 2;
constexpr int GridPitch = 17;

// The two-character (or longer) label of each number 1 to n, each followed by a space so
// that the last label of an entry and its closing space are printed in one text. All
// labels live in one block of memory.
class LabelTable {
 public:
  // While a large table is built, stopRequested is asked after every LabelsPerStopCheck
  // labels: at a few nanoseconds a label, well under a millisecond apart.
  static constexpr std::int64_t LabelsPerStopCheck = std::int64_t{1} << 16;

  // The bytes the labels for 1 to n take.
  static std::uint64_t bytesFor(std::int32_t n);

  enum class Outcome { Built, NoMemory, Stopped };
  // Builds the labels for 1 to n (none for n below 1). NoMemory when they need more than
  // memoryBytes or the allocation fails; Stopped when stopRequested returns true while
  // they are built. In both the table is left empty, its memory given back.
  Outcome build(std::int32_t n, std::uint64_t memoryBytes = UINT64_MAX,
                const std::function<bool()>& stopRequested = {});

  std::string_view label(std::int64_t i) const {
    const char* slot = slots_.get() + i * stride_;
    return {slot + 1, static_cast<unsigned char>(slot[0])};
  }
  std::string_view labelAndSpace(std::int64_t i) const {
    const char* slot = slots_.get() + i * stride_;
    return {slot + 1, static_cast<std::size_t>(static_cast<unsigned char>(slot[0])) + 1};
  }

 private:
  struct Free {
    void operator()(char* p) const;
  };
  std::unique_ptr<char[], Free> slots_;
  std::int64_t stride_ = 0;
};

// The most memory a label table may take when `available` bytes are available
// (screen::availableMemory): seven eighths of it, so that building the table leaves the
// rest of the machine room to go on. A table of up to SmallTableBytes is always allowed:
// it is less than the program's own screen pages take, so it never decides whether the
// program fits, and n up to tens of thousands is never refused on a reading of the
// memory figures; only a failed allocation refuses it.
constexpr std::uint64_t SmallTableBytes = std::uint64_t{1} << 20;
std::uint64_t labelTableAllowance(std::uint64_t available);

struct Listing {
  std::int64_t count = 0;  // combinations written
  double startTime = 0.0;  // timerSeconds() just before the first entry
  bool completed = false;  // false when the space bar ended it
};

// Opens the display and draws the frame; with no display, writes the message line to
// standard output and returns false.
bool drawFrame();
// Prompts on row 4 and reads n, echoed in green; restores the web address after it.
std::int32_t askElementCount();
// Writes every combination of six of 1 to n into the grid, polling a key after each.
Listing listCombinations(std::int32_t n, const LabelTable& labels);
// Rows 34 to 36: the count, " > OK." and the elapsed time.
void showSummary(const Listing& listing, std::int32_t n);
// Row 34 when the labels for n do not fit in memory.
void showNoMemory(std::int32_t n);
// Polls until any key arrives, sleeping until one is queued between polls.
void waitForAnyKey();

// The whole program from start to end; returns the exit status.
int runLister();

}  // namespace lister
