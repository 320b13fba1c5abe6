// Converting 5-6-5 page pixels into the screen's own layout: each component is shifted
// into the high bits and the low bits stay zero, so white shows as 0xF8FCF8.
#pragma once

#include <cstdint>

#include "screen/base/geometry.h"
#include "screen/base/rgb565.h"
#include "screen/platform/platform.h"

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

// Bytes a pixel of the layout takes.
constexpr int bytesPerPixel(PixelFormat format) {
  return format == PixelFormat::Rgb565 || format == PixelFormat::Rgb555 ? 2 : 4;
}

namespace detail {

// Page pixel x, converted, fills target pixels x * width / 800 up to (x + 1) * width / 800:
// nearest neighbour, so at a whole multiple k of 800 every page pixel is k pixels, and
// no pixel is ever a blend of two.
// At a whole multiple known when built, with no division: the common full screens (2 and 3
// times, 1600 x 1200 and 2400 x 1800) and high-DPI windows.
template <int Times, class Pixel, class Convert>
void repeatPixelsTimes(const std::uint16_t* source, Pixel* out, Convert convert) {
  for (int x = 0; x < ScreenWidth; ++x) {
    const Pixel value = convert(source[x]);
    for (int i = 0; i < Times; ++i) out[x * Times + i] = value;
  }
}

template <class Pixel, class Convert>
void repeatPixels(const std::uint16_t* source, std::uint8_t* target, int width, Convert convert) {
  Pixel* out = reinterpret_cast<Pixel*>(target);
  switch (width) {
    case 2 * ScreenWidth:
      return repeatPixelsTimes<2>(source, out, convert);
    case 3 * ScreenWidth:
      return repeatPixelsTimes<3>(source, out, convert);
    case 4 * ScreenWidth:
      return repeatPixelsTimes<4>(source, out, convert);
    default:
      break;
  }
  int end = 0;
  for (int x = 0; x < ScreenWidth; ++x) {
    const Pixel value = convert(source[x]);
    const int next = (x + 1) * width / ScreenWidth;
    for (; end < next; ++end) out[end] = value;
  }
}

}  // namespace detail

// One page line into `width` pixels of the screen's layout, widened by repeating pixels.
inline void convertWidenedLine(const std::uint16_t* source, std::uint8_t* target, int width,
                               PixelFormat format) {
  switch (format) {
    case PixelFormat::Rgb565:
      detail::repeatPixels<std::uint16_t>(source, target, width,
                                          [](std::uint16_t pixel) { return pixel; });
      break;
    case PixelFormat::Rgb555:
      detail::repeatPixels<std::uint16_t>(
          source, target, width, [](std::uint16_t pixel) { return Rgb565{pixel}.toRgb555(); });
      break;
    case PixelFormat::Xrgb8888:
      detail::repeatPixels<std::uint32_t>(
          source, target, width, [](std::uint16_t pixel) { return Rgb565{pixel}.toRgb(); });
      break;
    case PixelFormat::Rgba8888:
      detail::repeatPixels<std::uint32_t>(
          source, target, width, [](std::uint16_t pixel) { return Rgb565{pixel}.toRgbaBytes(); });
      break;
  }
}

}  // namespace screen
