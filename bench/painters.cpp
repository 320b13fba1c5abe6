#include "bench/painters.h"

#include <time.h>

#include <array>
#include <chrono>
#include <cstring>

#include "lister/lister.h"
#include "screen/base/geometry.h"
#include "screen/base/glyphs.h"

namespace bench {
namespace {

constexpr int Width = screen::ScreenWidth;
constexpr int Height = screen::ScreenHeight;
constexpr int Columns = screen::GridColumns;
constexpr int Rows = screen::GridRows;
constexpr int EntryCells = 13;
constexpr int GridRowCount = lister::LastGridRow - lister::FirstGridRow + 1;
constexpr int GridColumnCount = 6;

constexpr std::uint16_t Background = screen::storedColour(lister::ScreenBackground);
constexpr std::uint16_t White = screen::storedColour(lister::White);
constexpr std::uint16_t Green = screen::storedColour(lister::Green);
// Labels 1, 3 and 5 white, 2, 4 and 6 green, the closing space green.
constexpr std::array<std::uint16_t, EntryCells> EntryForeground = {
    White, White, Green, Green, White, White, Green, Green, White, White, Green, Green, Green};

using Pixels8 = std::uint16_t __attribute__((vector_size(16)));

// Spread[bits]: 0xFFFF in each of the 8 pixels whose bit (bit 7 leftmost) is set.
struct SpreadTable {
  alignas(16) std::uint16_t pixels[256][8];
  constexpr SpreadTable() : pixels() {
    for (int bits = 0; bits < 256; ++bits)
      for (int x = 0; x < 8; ++x) pixels[bits][x] = (bits >> (7 - x) & 1) ? 0xFFFF : 0;
  }
};
constexpr SpreadTable Spread;

// One cell whole: 16 stores of 8 pixels, the least a whole cell can cost.
inline void paintCell(std::uint16_t* page, int row, int column, std::uint8_t glyph,
                      std::uint16_t foreground) {
  const Pixels8 back = Pixels8{} + Background;
  const Pixels8 flip = Pixels8{} + static_cast<std::uint16_t>(foreground ^ Background);
  std::uint16_t* target = page + row * 16 * Width + column * 8;
  const std::uint8_t* shape = screen::Glyphs[glyph];
#pragma GCC unroll 16
  for (int y = 0; y < 16; ++y) {
    Pixels8 set;
    std::memcpy(&set, Spread.pixels[shape[y]], sizeof set);
    const Pixels8 line = back ^ (set & flip);
    std::memcpy(target + y * Width, &line, sizeof line);
  }
}

// Calls paint(row, column, glyphs) for every entry, in the lister's order and places
// (0-based row and column of the entry's first cell); returns the number of entries.
template <class Paint>
std::int64_t listEntries(int n, Paint&& paint) {
  std::uint8_t digits[100][2];
  for (int v = 0; v < 100; ++v) {
    digits[v][0] = static_cast<std::uint8_t>('0' + v / 10);
    digits[v][1] = static_cast<std::uint8_t>('0' + v % 10);
  }
  std::uint8_t glyphs[EntryCells];
  glyphs[EntryCells - 1] = ' ';
  std::int64_t entries = 0;
  int gridRow = 0, gridColumn = 0;
  int v[6];
  for (v[0] = 1; v[0] <= n - 5; ++v[0])
    for (v[1] = v[0] + 1; v[1] <= n - 4; ++v[1])
      for (v[2] = v[1] + 1; v[2] <= n - 3; ++v[2])
        for (v[3] = v[2] + 1; v[3] <= n - 2; ++v[3])
          for (v[4] = v[3] + 1; v[4] <= n - 1; ++v[4])
            for (v[5] = v[4] + 1; v[5] <= n; ++v[5]) {
              for (int k = 0; k < 6; ++k) {
                glyphs[2 * k] = digits[v[k]][0];
                glyphs[2 * k + 1] = digits[v[k]][1];
              }
              paint(lister::FirstGridRow - 1 + gridRow,
                    lister::FirstGridColumn - 1 + gridColumn * lister::GridPitch, glyphs);
              ++entries;
              if (++gridRow == GridRowCount) {
                gridRow = 0;
                if (++gridColumn == GridColumnCount) gridColumn = 0;
              }
            }
  return entries;
}

}  // namespace

// This file is built twice (bench/CMakeLists.txt): for every x86-64 processor, and for the
// processor that builds it, where the painters take the second name.
#if defined(BENCH_PAINTERS_FOR_THIS_PROCESSOR)
PainterRun paintListingForThisProcessor(int n, Painter painter) {
#else
double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

PainterRun paintListing(int n, Painter painter) {
#endif
  PainterRun run;
  if (n < 6 || n > 99) return run;
  run.page.assign(Width * Height, Background);
  std::uint16_t* page = run.page.data();
  // What each cell shows, as glyph | foreground << 8 | background << 24: a cleared screen.
  static std::uint64_t shows[Rows][Columns];
  const std::uint64_t blank = ' ' | std::uint64_t{Background} << 24;
  std::fill(&shows[0][0], &shows[0][0] + Rows * Columns, blank);
  std::int64_t painted = 0;

  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = threadCpuSeconds();
  if (painter == Painter::Straight) {
    run.entries = listEntries(n, [&](int row, int column, const std::uint8_t* glyphs) {
      for (int i = 0; i < EntryCells; ++i)
        paintCell(page, row, column + i, glyphs[i], EntryForeground[i]);
    });
    painted = run.entries * EntryCells;
  } else {
    run.entries = listEntries(n, [&](int row, int column, const std::uint8_t* glyphs) {
      std::uint64_t* cells = &shows[row][column];
      for (int i = 0; i < EntryCells; ++i) {
        const std::uint64_t key =
            glyphs[i] | std::uint64_t{EntryForeground[i]} << 8 | std::uint64_t{Background} << 24;
        if (cells[i] == key) continue;
        cells[i] = key;
        paintCell(page, row, column + i, glyphs[i], EntryForeground[i]);
        ++painted;
      }
    });
  }
  run.cpuSeconds = threadCpuSeconds() - cpuStart;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cellsPainted = painted;
  return run;
}

}  // namespace bench
