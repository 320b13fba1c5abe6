// How the program's picture stands on a screen that shows it larger than 800 x 600 (a
// Wayland desktop's full screen, a window at 200 %): where it is, its shape, whether each
// program pixel is a uniform block of screen pixels, and how many colours show that the
// program never draws (a scaler's blends). The desktop tests check these; the
// picture_figures tool prints them for a desktop at any size and scale.
#pragma once

#include <optional>
#include <string>

#include "e2e/x_server.h"
#include "support/cell_reader.h"

namespace e2e {

// A rectangle of a screenshot.
struct ShotRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct PictureFigures {
  ShotRect place;     // the whole 800 x 600 picture on the screen
  double aspect = 0;  // its width over its height: 4:3 is 1.333
  double scaleX = 0;  // screen pixels per program pixel, each way
  double scaleY = 0;
  double uniformShare = 0;  // of program pixels whose block of screen pixels is uniform
  int blendedColours = 0;   // distinct colours no 5-6-5 page pixel gives
  support::CellGrid cells;  // the picture read back at 800 x 600, nearest neighbour

  // Whether the picture stands at a whole multiple k of 800 x 600, each program pixel a
  // uniform k x k block, with no colour of a blend.
  bool crispAt(int k) const {
    return place.width == 800 * k && place.height == 600 * k && uniformShare == 1.0 &&
           blendedColours == 0;
  }
  // One line for a report.
  std::string describe() const;
};

// The picture on the shot, found by the frame's background colour (which fills the page
// around the frame, to its edges), in `within` (the whole shot when empty); nothing when
// that colour shows nowhere.
std::optional<ShotRect> findScaledPicture(const Screenshot& shot, ShotRect within = {});

// The figures of the picture at `place` on the shot.
PictureFigures measurePicture(const Screenshot& shot, const ShotRect& place);

}  // namespace e2e
