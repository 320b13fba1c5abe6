/*
 * Builds the glyph mask table once during static initialization and reports which painting path
 * the processor can run: bestPaintingPath asks paintingPathRuns about AVX-512, then AVX2, and
 * falls back to the plain path.
 */
#include "screen/display/cell_painters.h"

#include <initializer_list>

namespace screen {
namespace cell_painters {

GlyphMaskTable::GlyphMaskTable() {
  // Pixel x of a row takes bit 0x80 >> x of the glyph's row byte, so x = 0 is the high bit; for
  // example, x = 3 tests 0x10.
  for (int glyph = 0; glyph < 256; ++glyph)
    for (int y = 0; y < GlyphHeight; ++y)
      for (int x = 0; x < GlyphWidth; ++x)
        rows[glyph][y][x] = (Glyphs[glyph][y] & (0x80 >> x)) ? 0xFFFF : 0;
}

const GlyphMaskTable GlyphMasks;

}  // namespace cell_painters

bool paintingPathRuns(PaintingPath path) {
#if defined(__x86_64__)
  __builtin_cpu_init();  // may run from a static initializer, before the library's own
  switch (path) {
    case PaintingPath::Plain:
      return true;
    case PaintingPath::Avx2:
      return __builtin_cpu_supports("avx2");
    case PaintingPath::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
  }
#endif
  // Off x86-64, only the plain path runs.
  return path == PaintingPath::Plain;
}

PaintingPath bestPaintingPath() {
  for (const PaintingPath path : {PaintingPath::Avx512, PaintingPath::Avx2})
    if (paintingPathRuns(path)) return path;
  return PaintingPath::Plain;
}

const char* paintingPathName(PaintingPath path) {
  switch (path) {
    case PaintingPath::Plain:
      return "plain (16-byte vectors)";
    case PaintingPath::Avx2:
      return "AVX2 (32-byte vectors)";
    case PaintingPath::Avx512:
      return "AVX-512 (ternary logic on 32-byte vectors)";
  }
  return "";
}

}  // namespace screen
