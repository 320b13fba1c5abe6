// The painting paths: character cells painted into the page in as many forms as the
// processors the program runs on offer: the plain one, which every x86-64 processor runs,
// and wider ones, chosen when the program starts, once it knows the processor. Every path
// paints the same pixels.
#pragma once

namespace screen {

enum class PaintingPath {
  Plain,   // 16-byte vectors: every x86-64 processor
  Avx2,    // 32-byte vectors: two pixel rows of a cell at a time
  Avx512,  // AVX-512: the painting in one instruction a row pair, on 32-byte vectors
};

// The widest path the processor runs; the one painting takes unless told otherwise.
PaintingPath bestPaintingPath();
// Whether the processor runs that path.
bool paintingPathRuns(PaintingPath path);
const char* paintingPathName(PaintingPath path);

}  // namespace screen
