/*
 * Locates the program's 800 x 600 picture in a screenshot and measures how it was scaled.
 * findScaledPicture takes the bounding box of the frame's background colour as the picture's
 * place; measurePicture takes that place and derives the shape and scale, the share of program
 * pixels drawn as uniform blocks, and the count of colours no widened 5-6-5 pixel gives. It also
 * reads the picture's cells back at program size. describe turns the figures into one report line.
 */
#include "e2e/picture_figures.h"

#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "lister/lister.h"

namespace e2e {
namespace {

// The frame's background as a 24-bit screen shows it.
constexpr std::uint32_t ShownBackground = 0x000040;

// Whether a 24-bit colour is one a 5-6-5 page pixel widens to: the low bits of each
// component zero.
bool pageColour(std::uint32_t rgb) {
  // The mask covers the low three bits of red and blue and the low two of green: 0x000040 passes,
  // while 0x000041 counts as a blend.
  return (rgb & 0x070307) == 0;
}

}  // namespace

std::string PictureFigures::describe() const {
  char line[256];
  std::snprintf(line, sizeof line,
                "%dx%d at (%d,%d), aspect %.3f, %.2f x %.2f screen pixels a program pixel, "
                "%.2f %% uniform blocks, %d blended colours",
                place.width, place.height, place.x, place.y, aspect, scaleX, scaleY,
                uniformShare * 100.0, blendedColours);
  return line;
}

std::optional<ShotRect> findScaledPicture(const Screenshot& shot, ShotRect within) {
  // A zero width stands for the whole shot.
  if (within.width == 0) within = ShotRect{0, 0, shot.width, shot.height};
  // The bounds start inverted so that the first background pixel sets all four; right stays -1
  // when none is found.
  int left = within.x + within.width, right = -1, top = within.y + within.height, bottom = -1;
  for (int y = within.y; y < within.y + within.height; ++y)
    for (int x = within.x; x < within.x + within.width; ++x)
      if (shot.at(x, y) == ShownBackground) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return std::nullopt;
  return ShotRect{left, top, right - left + 1, bottom - top + 1};
}

PictureFigures measurePicture(const Screenshot& shot, const ShotRect& place) {
  PictureFigures figures;
  figures.place = place;
  // An empty place leaves every figure but place at zero.
  if (place.width <= 0 || place.height <= 0) return figures;
  figures.aspect = static_cast<double>(place.width) / place.height;
  figures.scaleX = static_cast<double>(place.width) / screen::ScreenWidth;
  figures.scaleY = static_cast<double>(place.height) / screen::ScreenHeight;
  const auto inside = [&](int x, int y) { return x < shot.width && y < shot.height; };
  long uniform = 0, blocks = 0;
  for (int py = 0; py < screen::ScreenHeight; ++py) {
    // Integer division splits the place into blocks: with width 1000, program pixel 3 spans x 3 to
    // 4 (3*1000/800 = 3, 4*1000/800 = 5).
    const int y0 = place.y + py * place.height / screen::ScreenHeight;
    const int y1 = place.y + (py + 1) * place.height / screen::ScreenHeight;
    for (int px = 0; px < screen::ScreenWidth; ++px) {
      const int x0 = place.x + px * place.width / screen::ScreenWidth;
      const int x1 = place.x + (px + 1) * place.width / screen::ScreenWidth;
      // Blocks with no pixels, or reaching past the shot, are left out of the share.
      if (y1 <= y0 || x1 <= x0 || !inside(x1 - 1, y1 - 1)) continue;
      ++blocks;
      const std::uint32_t first = shot.at(x0, y0);
      bool same = true;
      for (int y = y0; y < y1 && same; ++y)
        for (int x = x0; x < x1 && same; ++x) same = shot.at(x, y) == first;
      uniform += same ? 1 : 0;
    }
  }
  figures.uniformShare = blocks == 0 ? 0.0 : static_cast<double>(uniform) / blocks;
  std::unordered_set<std::uint32_t> blended;
  std::vector<std::uint32_t> part(static_cast<std::size_t>(place.width * place.height));
  for (int y = 0; y < place.height; ++y)
    for (int x = 0; x < place.width; ++x) {
      const std::uint32_t rgb =
          inside(place.x + x, place.y + y) ? shot.at(place.x + x, place.y + y) : 0;
      part[static_cast<std::size_t>(y * place.width + x)] = rgb;
      if (!pageColour(rgb)) blended.insert(rgb);
    }
  figures.blendedColours = static_cast<int>(blended.size());
  Screenshot picture{place.width, place.height, std::move(part)};
  // Scaled back to 800 x 600 so that the cell reader sees one pixel per program pixel.
  const Screenshot read = picture.scaledTo(screen::ScreenWidth, screen::ScreenHeight);
  figures.cells = support::CellGrid::fromPicture(read.pixels, read.width);
  return figures;
}

}  // namespace e2e
