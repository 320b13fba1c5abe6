// Converting 5-6-5 page pixels into the screen's own layout: each component is shifted
// into the high bits and the low bits stay zero, so white shows as 0xF8FCF8.
#pragma once

#include <cstdint>

#include "screen/platform.h"
#include "screen/rgb565.h"

namespace screen {

inline void convertLine(const std::uint16_t* source, std::uint8_t* target, int pixels,
                        PixelFormat format) {
  switch (format) {
    case PixelFormat::Rgb565:
      for (int x = 0; x < pixels; ++x) reinterpret_cast<std::uint16_t*>(target)[x] = source[x];
      break;
    case PixelFormat::Rgb555:
      for (int x = 0; x < pixels; ++x)
        reinterpret_cast<std::uint16_t*>(target)[x] = Rgb565{source[x]}.toRgb555();
      break;
    case PixelFormat::Xrgb8888:
      for (int x = 0; x < pixels; ++x)
        reinterpret_cast<std::uint32_t*>(target)[x] = Rgb565{source[x]}.toRgb();
      break;
    case PixelFormat::Rgba8888:
      for (int x = 0; x < pixels; ++x)
        reinterpret_cast<std::uint32_t*>(target)[x] = Rgb565{source[x]}.toRgbaBytes();
      break;
  }
}

}  // namespace screen
