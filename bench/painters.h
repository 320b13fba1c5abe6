// The measuring sticks of the listing's speed: the same entries in the same grid, painted
// cell by cell into an 800 x 600 5-6-5 page of their own with no text state, no cursor,
// no lock and no display thread. They paint with code of their own, not the program's, so
// that a slower painter in the program shows up as a worse ratio instead of moving the
// stick with it.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/base/geometry.h"

namespace bench {

enum class Painter {
  Straight,       // every cell of every entry painted whole
  SkipUnchanged,  // a cell painted only when its glyph or colours differ from what it shows
};

struct PainterRun {
  double seconds = 0;
  double cpuSeconds = 0;  // of the calling thread
  std::int64_t entries = 0;
  std::int64_t cellsPainted = 0;
  std::vector<std::uint16_t> page;  // 800 x 600 pixels as the listing left them
};

// Lists every combination of six of 1 to n (6 <= n <= 99, so that every label has two
// characters) as the lister lays them out, and paints them.
PainterRun paintListing(int n, Painter painter);
// The same, built for the processor that built the benchmark (-march=native): the stick a
// program built for one processor would be measured against.
PainterRun paintListingForThisProcessor(int n, Painter painter);

// Seconds of processor time the calling thread has used.
double threadCpuSeconds();

// The pixel lines of the listing grid, rows 6 to 32, which the painters and the program
// both fill: the pages are compared there.
constexpr int GridFirstLine = 5 * screen::CellHeight;
constexpr int GridEndLine = 32 * screen::CellHeight;

}  // namespace bench
