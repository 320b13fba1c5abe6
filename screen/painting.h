// Which painting path the text cells paint with: for tests and benchmarks that compare the
// paths. The program itself takes the widest its processor runs and never asks.
#pragma once

#include "screen/display/painting_path.h"

namespace screen {

// The painting path in use, and a choice of another; a path the processor does not run
// leaves the plain one in use.
PaintingPath paintingPath();
void usePaintingPath(PaintingPath path);

}  // namespace screen
