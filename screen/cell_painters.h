// Painting character cells into the page, in as many forms as the processors it runs on
// offer: the plain one, which every x86-64 processor runs, and wider ones chosen when the
// program starts, once it knows the processor it runs on. Every form paints the same
// pixels.
#pragma once

#include <cstdint>

namespace screen {

enum class PaintingPath {
  Plain,   // 16-byte vectors: every x86-64 processor
  Avx2,    // 32-byte vectors: two pixel rows of a cell at a time
  Avx512,  // 64-byte vectors: four pixel rows of a cell at a time
};

// The widest path the processor offers; the one painting takes unless told otherwise.
PaintingPath bestPaintingPath();
// Whether the processor runs that path.
bool paintingPathRuns(PaintingPath path);
const char* paintingPathName(PaintingPath path);

namespace text_internal {

// Paints the cells whose bits are set in cells, bit i for the cell i places right of
// pixels (a cell's top-left pixel in the page), each with glyph glyphs[i]: its set pixels
// in foreground, the others in background (5-6-5).
using PaintCells = void (*)(std::uint16_t* pixels, const unsigned char* glyphs,
                            std::uint64_t cells, std::uint16_t foreground,
                            std::uint16_t background);
// The path in use: bestPaintingPath() from the start.
extern PaintCells paintCells;

}  // namespace text_internal
}  // namespace screen
