// Where the 800 x 600 picture stands on a screen that is not its own size, and how large
// it is there: the full screen of a desktop that switches no modes (Wayland), and a
// window whose pixels are smaller than the desktop's points (200 % on Wayland and
// Windows). The picture is only ever scaled by repeating pixels (each program pixel a
// block of screen pixels), so it stays crisp, and always keeps its 4:3 shape.
#pragma once

#include <algorithm>

#include "screen/base/geometry.h"

namespace screen {

// The picture's rectangle on a screen, in that screen's pixels.
struct PicturePlace {
  int left = 0;
  int top = 0;
  int width = ScreenWidth;
  int height = ScreenHeight;

  friend constexpr bool operator==(const PicturePlace&, const PicturePlace&) = default;
};

// The largest 4:3 rectangle that fits an area of the given size, centred in it; empty
// for an area too small for any.
constexpr PicturePlace filledPlace(int areaWidth, int areaHeight) {
  const int unit = std::max(0, std::min(areaWidth / 4, areaHeight / 3));
  return PicturePlace{(areaWidth - 4 * unit) / 2, (areaHeight - 3 * unit) / 2, 4 * unit, 3 * unit};
}

// The full screen on an output of the given size: the picture centred, at the largest
// whole multiple of 800 x 600 that fits (3 times, 2400 x 1800, on 3840 x 2160). On an
// output smaller than 800 x 600 (a small panel) no multiple fits, and the picture is the
// largest 4:3 rectangle that does.
constexpr PicturePlace fullScreenPlace(int outputWidth, int outputHeight) {
  const int whole = std::min(outputWidth / ScreenWidth, outputHeight / ScreenHeight);
  if (whole == 0) return filledPlace(outputWidth, outputHeight);
  const int width = whole * ScreenWidth, height = whole * ScreenHeight;
  return PicturePlace{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

// The window form on a drawable of the given size, for a window `windowWidth` of the
// desktop's points wide: the picture as large as 800 x 600 points are there, centred
// where the window is larger than that (a tiling desktop's tile). At a whole scale (2
// pixels a point at 200 %) each program pixel is a whole block; at a fractional one (1.5)
// the picture is as many pixels as its points take, 1200 x 900, pixels repeated by
// nearest neighbour. A width of 0 (not known) counts as one pixel a point.
constexpr PicturePlace windowPlace(int drawableWidth, int drawableHeight, int windowWidth) {
  int width = ScreenWidth, height = ScreenHeight;
  if (windowWidth > 0 && drawableWidth % windowWidth == 0) {
    const int scale = std::max(1, drawableWidth / windowWidth);
    width = scale * ScreenWidth;
    height = scale * ScreenHeight;
  } else if (windowWidth > 0) {
    const PicturePlace filled = filledPlace(drawableWidth * ScreenWidth / windowWidth,
                                            drawableWidth * ScreenHeight / windowWidth);
    width = filled.width;
    height = filled.height;
  }
  return PicturePlace{std::max(0, (drawableWidth - width) / 2),
                      std::max(0, (drawableHeight - height) / 2), width, height};
}

// The pixel lines of the place that show picture line `line` (0..600, where 600 gives the
// end of the last one): repeating lines by nearest neighbour, line `line` covers
// placeLine(line) up to, but not including, placeLine(line + 1).
constexpr int placeLine(const PicturePlace& place, int line) {
  return line * place.height / ScreenHeight;
}

}  // namespace screen
