#include "screen/cell_painters.h"

#include <bit>
#include <cstring>

#include "screen/display.h"
#include "screen/glyphs.h"
#include "screen/testing.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace screen {
namespace {

// Eight 5-6-5 pixels, one glyph row of a cell, as one 16-byte vector.
using PixelRow = std::uint16_t __attribute__((vector_size(16)));

// GlyphMasks.rows[glyph][y] has 0xFFFF in each pixel of row y that the glyph sets, so that
// painting a pixel row is a select between two colours. A glyph's 16 rows lie together
// (256 bytes, 64-byte aligned), so the wide paths load two or four rows at once. 64 KB,
// built at start-up from the glyph table.
struct GlyphMaskTable {
  alignas(64) PixelRow rows[256][GlyphHeight];
  GlyphMaskTable() {
    for (int glyph = 0; glyph < 256; ++glyph)
      for (int y = 0; y < GlyphHeight; ++y)
        for (int x = 0; x < GlyphWidth; ++x)
          rows[glyph][y][x] = (Glyphs[glyph][y] & (0x80 >> x)) ? 0xFFFF : 0;
  }
};
const GlyphMaskTable GlyphMasks;

// Each path paints a cell as back ^ (mask & (fore ^ back)): the foreground where the glyph
// sets a pixel, the background elsewhere. One 16-byte store per pixel row in every path:
// a cell's rows lie a page line apart.

void paintCellsPlain(std::uint16_t* pixels, const unsigned char* glyphs, std::uint64_t cells,
                     std::uint16_t foreground, std::uint16_t background) {
  const PixelRow back = PixelRow{} + background;
  const PixelRow flip = PixelRow{} + static_cast<std::uint16_t>(foreground ^ background);
  for (; cells != 0; cells &= cells - 1) {
    const int i = std::countr_zero(cells);
    const PixelRow* masks = GlyphMasks.rows[glyphs[i]];
    std::uint16_t* target = pixels + i * GlyphWidth;
#pragma GCC unroll 16
    for (int y = 0; y < GlyphHeight; ++y) {
      const PixelRow row = back ^ (masks[y] & flip);
      std::memcpy(target + y * ScreenWidth, &row, sizeof row);
    }
  }
}

#if defined(__x86_64__)

__attribute__((target("avx2"))) void paintCellsAvx2(std::uint16_t* pixels,
                                                    const unsigned char* glyphs,
                                                    std::uint64_t cells, std::uint16_t foreground,
                                                    std::uint16_t background) {
  const __m256i back = _mm256_set1_epi16(static_cast<short>(background));
  const __m256i flip = _mm256_set1_epi16(static_cast<short>(foreground ^ background));
  for (; cells != 0; cells &= cells - 1) {
    const int i = std::countr_zero(cells);
    const auto* masks = reinterpret_cast<const __m256i*>(GlyphMasks.rows[glyphs[i]]);
    std::uint16_t* target = pixels + i * GlyphWidth;
#pragma GCC unroll 8
    for (int pair = 0; pair < GlyphHeight / 2; ++pair) {
      const __m256i rows =
          _mm256_xor_si256(back, _mm256_and_si256(_mm256_load_si256(masks + pair), flip));
      auto* top = reinterpret_cast<__m128i*>(target + 2 * pair * ScreenWidth);
      _mm_storeu_si128(top, _mm256_castsi256_si128(rows));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target + (2 * pair + 1) * ScreenWidth),
                       _mm256_extracti128_si256(rows, 1));
    }
  }
}

__attribute__((target("avx512f"))) void paintCellsAvx512(std::uint16_t* pixels,
                                                         const unsigned char* glyphs,
                                                         std::uint64_t cells,
                                                         std::uint16_t foreground,
                                                         std::uint16_t background) {
  // Two pixels in each 32-bit lane: the broadcast and the select need no more than
  // AVX-512 Foundation.
  const __m512i fore = _mm512_set1_epi32(static_cast<int>(foreground * 0x10001u));
  const __m512i back = _mm512_set1_epi32(static_cast<int>(background * 0x10001u));
  for (; cells != 0; cells &= cells - 1) {
    const int i = std::countr_zero(cells);
    const auto* masks = reinterpret_cast<const __m512i*>(GlyphMasks.rows[glyphs[i]]);
    std::uint16_t* target = pixels + i * GlyphWidth;
#pragma GCC unroll 4
    for (int quad = 0; quad < GlyphHeight / 4; ++quad) {
      // 0xCA: each bit is the mask's bit ? fore's : back's, in one instruction.
      const __m512i rows = _mm512_ternarylogic_epi32(_mm512_load_si512(masks + quad), fore, back, 0xCA);
      std::uint16_t* row = target + 4 * quad * ScreenWidth;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm512_castsi512_si128(rows));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + ScreenWidth),
                       _mm512_extracti32x4_epi32(rows, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * ScreenWidth),
                       _mm512_extracti32x4_epi32(rows, 2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 3 * ScreenWidth),
                       _mm512_extracti32x4_epi32(rows, 3));
    }
  }
}

#endif

text_internal::PaintCells painterFor(PaintingPath path) {
#if defined(__x86_64__)
  switch (path) {
    case PaintingPath::Plain:
      break;
    case PaintingPath::Avx2:
      return paintCellsAvx2;
    case PaintingPath::Avx512:
      return paintCellsAvx512;
  }
#endif
  (void)path;
  return paintCellsPlain;
}

}  // namespace

bool paintingPathRuns(PaintingPath path) {
#if defined(__x86_64__)
  __builtin_cpu_init();  // may run from a static initializer, before the library's own
  switch (path) {
    case PaintingPath::Plain:
      return true;
    case PaintingPath::Avx2:
      return __builtin_cpu_supports("avx2");
    case PaintingPath::Avx512:
      return __builtin_cpu_supports("avx512f");
  }
#endif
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
      return "AVX-512 (64-byte vectors)";
  }
  return "";
}

namespace text_internal {

PaintCells paintCells = painterFor(bestPaintingPath());

}  // namespace text_internal

PaintingPath paintingPath() {
  for (const PaintingPath path : {PaintingPath::Plain, PaintingPath::Avx2, PaintingPath::Avx512})
    if (painterFor(path) == text_internal::paintCells && paintingPathRuns(path)) return path;
  return PaintingPath::Plain;
}

void usePaintingPath(PaintingPath path) {
  text_internal::paintCells = painterFor(paintingPathRuns(path) ? path : PaintingPath::Plain);
}

}  // namespace screen
