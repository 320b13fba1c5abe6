// The 5-6-5 pixel against formulas of its own: packing every 24-bit colour, widening every
// pixel to 8 bits a component and to 5-5-5, worked out by division and multiplication.
#include "screen/base/rgb565.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using screen::Rgb565;

TEST(Rgb565, PackingCutsOffTheLowBitsOfEveryColour) {
  for (std::uint32_t rgb = 0; rgb <= 0xFFFFFF; ++rgb) {
    const std::uint32_t red = rgb / 65536, green = rgb / 256 % 256, blue = rgb % 256;
    const std::uint32_t expected = red / 8 * 2048 + green / 4 * 32 + blue / 8;
    ASSERT_EQ(Rgb565::fromRgb(rgb).value, expected) << std::hex << rgb;
  }
  // Bits above the colour play no part.
  EXPECT_EQ(Rgb565::fromRgb(0x7F000000).value, 0);
  EXPECT_EQ(Rgb565::fromRgb(0x01000044).value, 0x0008);
}

TEST(Rgb565, WideningPutsEachFieldInTheHighBits) {
  for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
    const std::uint32_t red = p / 2048, green = p / 32 % 64, blue = p % 32;
    const Rgb565 pixel{static_cast<std::uint16_t>(p)};
    ASSERT_EQ(pixel.red(), red) << p;
    ASSERT_EQ(pixel.green(), green) << p;
    ASSERT_EQ(pixel.blue(), blue) << p;
    ASSERT_EQ(pixel.toRgb(), red * 8 * 65536 + green * 4 * 256 + blue * 8) << p;
    ASSERT_EQ(pixel.toRgb555(), red * 1024 + green / 2 * 32 + blue) << p;
    // Widening loses nothing: packing the widened colour gives the pixel back.
    ASSERT_EQ(Rgb565::fromRgb(pixel.toRgb()).value, p) << p;
  }
}

TEST(Rgb565, TheListersColours) {
  struct Case {
    std::uint32_t colour;
    std::uint16_t stored;
    std::uint32_t shown;
  };
  const Case cases[] = {
      {0x000044, 0x0008, 0x000040}, {0xAAEEAA, 0xAF75, 0xA8ECA8}, {0xFFFFFF, 0xFFFF, 0xF8FCF8},
      {0x00FF00, 0x07E0, 0x00FC00}, {0x0000AA, 0x0015, 0x0000A8}, {0x00FD88, 0x07F1, 0x00FC88},
      {0x003788, 0x01B1, 0x003488},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rgb565::fromRgb(c.colour).value, c.stored) << std::hex << c.colour;
    EXPECT_EQ(Rgb565::fromRgb(c.colour).toRgb(), c.shown) << std::hex << c.colour;
  }
}

}  // namespace
