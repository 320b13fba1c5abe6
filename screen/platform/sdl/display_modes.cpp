/*
 * Picks the full-screen display mode from SDL's mode list, and maps SDL surface formats onto the
 * display's own pixel layouts; the two functions share no state.
 */
#include "screen/platform/sdl/display_modes.h"

namespace screen {

std::optional<SDL_DisplayMode> chooseFullScreenMode(const std::vector<SDL_DisplayMode>& modes,
                                                    const SDL_DisplayMode& desktop) {
  // A pixel format fits a depth step: 16 bits, 15 bits, or the desktop's own format.
  const auto fits = [&desktop](Uint32 format, int step) {
    if (step == 2) return format == desktop.format;
    return static_cast<int>(SDL_BITSPERPIXEL(format)) == (step == 0 ? 16 : 15);
  };
  // Height is the outer loop, so 800x600 at the desktop's format beats 800x768 at 16 bits.
  for (const int height : FullScreenHeights) {
    for (int step = 0; step < 3; ++step) {
      const SDL_DisplayMode* found = nullptr;
      for (const SDL_DisplayMode& mode : modes) {
        if (mode.w != ScreenWidth || mode.h != height || !fits(mode.format, step)) continue;
        // The first matching mode is kept unless a later one has the desktop's refresh rate and it
        // does not; among several at that rate, the first stays.
        if (found == nullptr || (mode.refresh_rate == desktop.refresh_rate &&
                                 found->refresh_rate != desktop.refresh_rate))
          found = &mode;
      }
      if (found != nullptr) return *found;
    }
  }
  return std::nullopt;
}

std::optional<PixelFormat> directPixelFormat(Uint32 sdlFormat) {
  // Only these three formats are written directly; any other returns nothing.
  switch (sdlFormat) {
    case SDL_PIXELFORMAT_RGB565:
      return PixelFormat::Rgb565;
    case SDL_PIXELFORMAT_RGB555:
      return PixelFormat::Rgb555;
    case SDL_PIXELFORMAT_RGB888:
      return PixelFormat::Xrgb8888;
    default:
      return std::nullopt;
  }
}

}  // namespace screen
