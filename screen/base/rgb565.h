// The page's pixel: 16 bits in the 5-6-5 layout, red in bits 15-11, green in bits 10-5 and
// blue in bits 4-0. The one place where colours are packed into it or widened out of it.
#pragma once

#include <cstdint>

namespace screen {

struct Rgb565 {
  static constexpr int RedShift = 11;
  static constexpr int GreenShift = 5;
  static constexpr int BlueShift = 0;
  static constexpr std::uint16_t RedMask = 0x1F << RedShift;
  static constexpr std::uint16_t GreenMask = 0x3F << GreenShift;
  static constexpr std::uint16_t BlueMask = 0x1F << BlueShift;

  std::uint16_t value = 0;

  // 0xRRGGBB packed: each component keeps its high bits, the low ones are cut off with no
  // rounding. Bits above 23 play no part.
  static constexpr Rgb565 fromRgb(std::uint32_t rgb) {
    return Rgb565{static_cast<std::uint16_t>(((rgb >> 19) & 0x1F) << RedShift |
                                             ((rgb >> 10) & 0x3F) << GreenShift |
                                             ((rgb >> 3) & 0x1F) << BlueShift)};
  }

  constexpr unsigned red() const { return (value & RedMask) >> RedShift; }        // 0-31
  constexpr unsigned green() const { return (value & GreenMask) >> GreenShift; }  // 0-63
  constexpr unsigned blue() const { return (value & BlueMask) >> BlueShift; }     // 0-31

  // Widened to 8 bits a component as 0xRRGGBB: each field in the high bits, the low bits
  // zero, so white shows as 0xF8FCF8.
  constexpr std::uint32_t toRgb() const { return red() << 19 | green() << 10 | blue() << 3; }
  // The canvas's bytes red, green, blue, alpha as one little-endian word, fully opaque.
  constexpr std::uint32_t toRgbaBytes() const {
    return 0xFF000000u | blue() << 19 | green() << 10 | red() << 3;
  }
  // The 5-5-5 layout: the lowest green bit is dropped.
  constexpr std::uint16_t toRgb555() const {
    return static_cast<std::uint16_t>(red() << 10 | (green() >> 1) << 5 | blue());
  }
};

}  // namespace screen
