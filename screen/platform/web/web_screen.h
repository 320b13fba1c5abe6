// What the SDL platform needs in the browser beyond what SDL gives it. The window is the
// page's 800 x 600 canvas, in both forms: the full screen is the browser's, which the page
// enters itself when Alt+Enter is pressed, inside the key's own handler (the only place a
// browser grants it), and the program's form follows the page's.
#pragma once

#include "screen/platform/platform.h"

namespace screen {

// Whether the page shows the canvas in the browser's full screen now.
bool pageFullScreen();
// Leaves the browser's full screen, where the page is in it.
void leavePageFullScreen();
// Whether the page has a canvas the picture can be drawn into.
bool canvasUsable();
// Puts picture lines firstLine..firstLine + lines - 1 of a surface in the canvas's own
// byte order (PixelFormat::Rgba8888, pitch bytes a line) on the canvas.
void presentOnCanvas(const void* pixels, int pitch, int firstLine, int lines);
// Tells the page that the picture is up.
void tellPagePictureShown();
// SDL empties the canvas when it takes the window down: the last picture is kept before
// and drawn into it again after, so that it stays on the page.
void holdPicture();
void showHeldPicture();
// Tells the page what the program's line input is doing: the page brings up the phone's
// keyboard for it on a tap, and reads it out in its text copy for screen readers.
void tellPageLineInput(const LineInput& input);

// What the page calls (page.js), on its own thread, the display's, between passes:
//   combinacionesType(c)        the character c (Unicode) typed on the page's own keyboard
//   combinacionesPress(k)       Enter (13) or Backspace (8) pressed there
//   combinacionesDescribe()     sets Module.shownText to the picture's 37 rows as text
//   combinacionesShowAgain()    draws the whole picture into the canvas again
// The keys become SDL's own key and text events, so that they reach the key queue by the
// path a physical keyboard's take.

}  // namespace screen
