// Where the picture stands on screens that are not its own size: the full screen of a
// desktop that switches no modes and a window on a desktop scaled to 200 %, and the lines
// and pixels each page line and page pixel then covers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/base/picture_place.h"
#include "screen/base/rgb565.h"
#include "screen/display/pixels.h"

namespace {

using screen::PicturePlace;

struct FullScreenCase {
  const char* name;
  int outputWidth;
  int outputHeight;
  PicturePlace expected;
};

class FullScreenPlace : public testing::TestWithParam<FullScreenCase> {};

TEST_P(FullScreenPlace, IsCentredWholeMultipleElseLargestFourByThree) {
  const FullScreenCase& c = GetParam();
  const PicturePlace place = screen::fullScreenPlace(c.outputWidth, c.outputHeight);
  EXPECT_EQ(place, c.expected) << place.left << "," << place.top << " " << place.width << "x"
                               << place.height;
  EXPECT_EQ(place.width * 3, place.height * 4) << "4:3 kept";
  EXPECT_LE(place.left + place.width, c.outputWidth);
  EXPECT_LE(place.top + place.height, c.outputHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FullScreenPlace,
    testing::Values(FullScreenCase{"Own", 800, 600, {0, 0, 800, 600}},
                    FullScreenCase{"FullHd", 1920, 1080, {560, 240, 800, 600}},
                    FullScreenCase{"FourKThreeTimes", 3840, 2160, {720, 180, 2400, 1800}},
                    FullScreenCase{"FourKHalvedByScaleTwo", 1920, 1080, {560, 240, 800, 600}},
                    FullScreenCase{"WideTwiceByHeight", 2560, 1200, {480, 0, 1600, 1200}},
                    FullScreenCase{"TallTwiceByWidth", 1600, 2560, {0, 680, 1600, 1200}},
                    FullScreenCase{"JustBelowTwice", 1599, 1200, {399, 300, 800, 600}},
                    FullScreenCase{"NetbookOnce", 1024, 600, {112, 0, 800, 600}},
                    // Smaller than the picture one way or both: the largest 4:3 rectangle.
                    FullScreenCase{"SmallFourByThree", 640, 480, {0, 0, 640, 480}},
                    FullScreenCase{"SmallWide", 480, 320, {28, 1, 424, 318}},
                    FullScreenCase{"NarrowButTall", 799, 1000, {1, 201, 796, 597}},
                    FullScreenCase{"TooSmallForAny", 3, 2, {1, 1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlace, IsTheWindowsPointsCentredInItsDrawable) {
  EXPECT_EQ(screen::windowPlace(800, 600, 800), (PicturePlace{0, 0, 800, 600}));
  // 200 %: each program pixel a 2 x 2 block.
  EXPECT_EQ(screen::windowPlace(1600, 1200, 800), (PicturePlace{0, 0, 1600, 1200}));
  // A tiling desktop's tile, larger than the window asked for, at 200 %.
  EXPECT_EQ(screen::windowPlace(3840, 2100, 1920), (PicturePlace{1120, 450, 1600, 1200}));
  // 150 %: the 1200 x 900 pixels that 800 x 600 points take, in the window or a tile.
  EXPECT_EQ(screen::windowPlace(1200, 900, 800), (PicturePlace{0, 0, 1200, 900}));
  EXPECT_EQ(screen::windowPlace(2874, 2000, 1916), (PicturePlace{837, 550, 1200, 900}));
  // No width known counts as one pixel a point.
  EXPECT_EQ(screen::windowPlace(800, 600, 0), (PicturePlace{0, 0, 800, 600}));
}

TEST(FilledPlace, IsTheLargestFourByThreeCentred) {
  // A window of 800 x 600 points at a desktop scale of 1.5.
  EXPECT_EQ(screen::filledPlace(1200, 900), (PicturePlace{0, 0, 1200, 900}));
  EXPECT_EQ(screen::filledPlace(1203, 900), (PicturePlace{1, 0, 1200, 900}));
  EXPECT_EQ(screen::filledPlace(1200, 1000), (PicturePlace{0, 50, 1200, 900}));
  EXPECT_EQ(screen::filledPlace(3, 2), (PicturePlace{1, 1, 0, 0}));
}

TEST(PlaceLine, PageLinesCoverWholeBlocksOrTheNearestLines) {
  const PicturePlace thrice{0, 0, 2400, 1800};
  for (int y = 0; y <= 600; ++y) ASSERT_EQ(screen::placeLine(thrice, y), 3 * y) << y;
  // 480 lines for 600: every line covers one or none, and together they cover all.
  const PicturePlace smaller{0, 0, 640, 480};
  int covered = 0;
  for (int y = 0; y < 600; ++y) {
    const int lines = screen::placeLine(smaller, y + 1) - screen::placeLine(smaller, y);
    ASSERT_TRUE(lines == 0 || lines == 1) << y;
    covered += lines;
  }
  EXPECT_EQ(covered, 480);
}

// A page line widened into every layout: each page pixel is a run of equal pixels, of
// width / 800 pixels at a whole multiple, and no pixel is anything but a page pixel.
TEST(WidenedLine, RepeatsEachPagePixelWithoutBlending) {
  std::vector<std::uint16_t> line(800);
  for (int x = 0; x < 800; ++x) line[x] = static_cast<std::uint16_t>(x * 81 + 7);
  for (const int width : {800, 1600, 2400, 640, 1000}) {
    std::vector<std::uint32_t> xrgb(static_cast<std::size_t>(width), 1);
    std::vector<std::uint16_t> rgb565(static_cast<std::size_t>(width), 1);
    std::vector<std::uint16_t> rgb555(static_cast<std::size_t>(width), 1);
    screen::convertWidenedLine(line.data(), reinterpret_cast<std::uint8_t*>(xrgb.data()), width,
                               screen::PixelFormat::Xrgb8888);
    screen::convertWidenedLine(line.data(), reinterpret_cast<std::uint8_t*>(rgb565.data()), width,
                               screen::PixelFormat::Rgb565);
    screen::convertWidenedLine(line.data(), reinterpret_cast<std::uint8_t*>(rgb555.data()), width,
                               screen::PixelFormat::Rgb555);
    for (int x = 0; x < width; ++x) {
      // The page pixel whose run holds x: the last one whose run starts at or before it.
      int source = x * 800 / width;
      while (source + 1 < 800 && (source + 1) * width / 800 <= x) ++source;
      while ((source * width) / 800 > x) --source;
      const screen::Rgb565 pixel{line[static_cast<std::size_t>(source)]};
      ASSERT_EQ(xrgb[x], pixel.toRgb()) << width << " at " << x;
      ASSERT_EQ(rgb565[x], pixel.value) << width << " at " << x;
      ASSERT_EQ(rgb555[x], pixel.toRgb555()) << width << " at " << x;
    }
    if (width % 800 == 0) {
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(xrgb[x], xrgb[x / (width / 800) * (width / 800)]) << width << " at " << x;
    }
  }
}

}  // namespace
