// Painting character cells into the page, one form for each painting path (see
// painting_path.h). Used by the text cells.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "screen/base/geometry.h"
#include "screen/base/glyphs.h"
#include "screen/display/painting_path.h"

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

// Each path paints one cell at a time: colours() once for the colours in force, then
// paint() for each cell, given its top-left pixel in the page and its glyph: the
// foreground where the glyph sets a pixel, the background elsewhere (5-6-5), that is
// back ^ (mask & (fore ^ back)). One 16-byte store per pixel row in every path: a cell's
// rows lie a page line apart.

struct PlainCells {
  struct Colours {
    PixelRow back;
    PixelRow flip;
  };
  static Colours colours(std::uint16_t foreground, std::uint16_t background) {
    return {PixelRow{} + background,
            PixelRow{} + static_cast<std::uint16_t>(foreground ^ background)};
  }
  static void paint(std::uint16_t* cell, std::uint8_t glyph, const Colours& colours) {
    const PixelRow* masks = GlyphMasks.rows[glyph];
#pragma GCC unroll 16
    for (int y = 0; y < GlyphHeight; ++y) {
      const PixelRow row = colours.back ^ (masks[y] & colours.flip);
      std::memcpy(cell + y * ScreenWidth, &row, sizeof row);
    }
  }
};

#if defined(__x86_64__)

// Stores a 32-byte vector as two pixel rows of a cell, a page line apart.
__attribute__((target("avx2"))) inline void storeTwoRows(std::uint16_t* row, __m256i rows) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm256_castsi256_si128(rows));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(row + ScreenWidth),
                   _mm256_extracti128_si256(rows, 1));
}

// Two pixel rows of a cell in each 32-byte vector.
struct Avx2Cells {
  struct Colours {
    __m256i back;
    __m256i flip;
  };
  __attribute__((target("avx2"))) static Colours colours(std::uint16_t foreground,
                                                         std::uint16_t background) {
    return {_mm256_set1_epi16(static_cast<short>(background)),
            _mm256_set1_epi16(static_cast<short>(foreground ^ background))};
  }
  __attribute__((target("avx2"))) static void paint(std::uint16_t* cell, std::uint8_t glyph,
                                                    const Colours& colours) {
    const auto* masks = reinterpret_cast<const __m256i*>(GlyphMasks.rows[glyph]);
#pragma GCC unroll 8
    for (int pair = 0; pair < GlyphHeight / 2; ++pair) {
      storeTwoRows(cell + 2 * pair * ScreenWidth,
                   _mm256_xor_si256(colours.back, _mm256_and_si256(_mm256_load_si256(masks + pair),
                                                                   colours.flip)));
    }
  }
};

// As the AVX2 path, with AVX-512's ternary logic: back ^ (mask & flip) in one instruction,
// the mask loaded in it. On 32-byte vectors: a cell is store-bound, and a 64-byte vector
// would need an extraction for each of its four rows.
struct Avx512Cells : Avx2Cells {
  __attribute__((target("avx512f,avx512vl"))) static void paint(std::uint16_t* cell,
                                                                std::uint8_t glyph,
                                                                const Colours& colours) {
    const auto* masks = reinterpret_cast<const __m256i*>(GlyphMasks.rows[glyph]);
#pragma GCC unroll 8
    for (int pair = 0; pair < GlyphHeight / 2; ++pair) {
      // 0x6A: the truth table of c ^ (a & b) for a = mask, b = flip, c = back.
      storeTwoRows(cell + 2 * pair * ScreenWidth,
                   _mm256_ternarylogic_epi32(_mm256_load_si256(masks + pair), colours.flip,
                                             colours.back, 0x6A));
    }
  }
};

#endif

}  // namespace cell_painters
}  // namespace screen
