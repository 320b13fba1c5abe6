// Which video drivers the SDL platform lets SDL try: SDL's own list or the ones a person
// named in SDL_VIDEODRIVER, Wayland's only where it can start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/platform/sdl/video_drivers.h"

namespace {

using Names = std::vector<std::string>;

struct DriverCase {
  const char* what;
  Names candidates;
  bool named;
  bool waylandUsable;
  Names usable;
};

TEST(VideoDrivers, KeepsThoseThatCanShowAPicture) {
  const Names sdlOwn = {"x11", "wayland", "KMSDRM", "offscreen", "dummy", "evdev"};
  const DriverCase cases[] = {
      {"SDL's own: those reaching a screen", sdlOwn, false, true, {"x11", "wayland", "KMSDRM"}},
      {"SDL's own: Wayland's passed over when it cannot start",
       sdlOwn,
       false,
       false,
       {"x11", "KMSDRM"}},
      {"named: Wayland's alone, which cannot start, leaves none", {"wayland"}, true, false, {}},
      {"named: Wayland's in any case, where it can start", {"Wayland"}, true, true, {"Wayland"}},
      {"named: the next one after a Wayland that cannot start",
       {"WAYLAND", "x11"},
       true,
       false,
       {"x11"}},
      {"named: drawing into memory, as asked", {"offscreen"}, true, false, {"offscreen"}},
      {"named: X11's alone, left for SDL to try", {"x11"}, true, false, {"x11"}},
  };
  for (const DriverCase& c : cases) {
    int asked = 0;
    const Names usable = screen::usableVideoDrivers(c.candidates, c.named, [&] {
      ++asked;
      return c.waylandUsable;
    });
    EXPECT_EQ(usable, c.usable) << c.what;
    // Whether Wayland can start costs a connection to the compositor: asked once at most,
    // and only when its driver is a candidate.
    const bool waylandCandidate =
        std::find_if(c.candidates.begin(), c.candidates.end(), [](const std::string& name) {
          return name == "wayland" || name == "Wayland" || name == "WAYLAND";
        }) != c.candidates.end();
    EXPECT_EQ(asked, waylandCandidate ? 1 : 0) << c.what;
  }
}

}  // namespace
