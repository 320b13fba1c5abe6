// Painting character cells into the page, one form for each painting path (see
// painting_path.h). Used by the text cells.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "screen/display.h"
#include "screen/glyphs.h"
#include "screen/painting_path.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace screen {

namespace cell_painters {

// Eight 5-6-5 pixels, one glyph row of a cell, as one 16-byte vector.
using PixelRow = std::uint16_t __attribute__((vector_size(16)));

// GlyphMasks.rows[glyph][y] has 0xFFFF in each pixel of row y that the glyph sets, so that
// painting a pixel row is a select between two colours. A glyph's 16 rows lie together
// (256 bytes, 32-byte aligned), so the wide paths load two rows at once. 64 KB,
// built at start-up from the glyph table.
struct GlyphMaskTable {
  alignas(32) PixelRow rows[256][GlyphHeight];
  GlyphMaskTable();
};
extern const GlyphMaskTable GlyphMasks;

// Each path's paint() paints the cells whose bits are set in cells, bit i for the cell i
// places right of pixels (a cell's top-left pixel in the page), with glyph glyphs[i]: the
// foreground where the glyph sets a pixel, the background elsewhere (5-6-5), that is
// back ^ (mask & (fore ^ back)). One 16-byte store per pixel row in every path: a cell's
// rows lie a page line apart.

struct PlainCells {
  static void paint(std::uint16_t* pixels, const std::uint8_t* glyphs, std::uint64_t cells,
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
};

#if defined(__x86_64__)

struct Avx2Cells {
  __attribute__((target("avx2"))) static void paint(std::uint16_t* pixels,
                                                    const std::uint8_t* glyphs,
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
        std::uint16_t* row = target + 2 * pair * ScreenWidth;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm256_castsi256_si128(rows));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + ScreenWidth),
                         _mm256_extracti128_si256(rows, 1));
      }
    }
  }
};

struct Avx512Cells {
  // On 32-byte vectors, two pixel rows each, as the AVX2 path: a cell is store-bound, and
  // a 64-byte vector would need a separate extraction for each of its four rows. What
  // AVX-512 adds is the select in one instruction, with the mask loaded in it.
  __attribute__((target("avx512f,avx512vl"))) static void paint(std::uint16_t* pixels,
                                                                const std::uint8_t* glyphs,
                                                                std::uint64_t cells,
                                                                std::uint16_t foreground,
                                                                std::uint16_t background) {
    const __m256i fore = _mm256_set1_epi32(static_cast<int>(foreground * 0x10001u));
    const __m256i back = _mm256_set1_epi32(static_cast<int>(background * 0x10001u));
    for (; cells != 0; cells &= cells - 1) {
      const int i = std::countr_zero(cells);
      const auto* masks = reinterpret_cast<const __m256i*>(GlyphMasks.rows[glyphs[i]]);
      std::uint16_t* target = pixels + i * GlyphWidth;
#pragma GCC unroll 8
      for (int pair = 0; pair < GlyphHeight / 2; ++pair) {
        // 0xCA: each bit is the mask's bit ? fore's : back's.
        const __m256i rows =
            _mm256_ternarylogic_epi32(_mm256_load_si256(masks + pair), fore, back, 0xCA);
        std::uint16_t* row = target + 2 * pair * ScreenWidth;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm256_castsi256_si128(rows));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + ScreenWidth),
                         _mm256_extracti128_si256(rows, 1));
      }
    }
  }
};

#endif

}  // namespace cell_painters
}  // namespace screen
