// What the display thread needs from the window system. The display code owns the pages,
// the flags, the lock and the key queue; a platform only shows pixels and reports events.
// The SDL platform is the real one; the headless platform serves tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "screen/base/keys.h"
#include "screen/base/picture_place.h"

namespace screen {

enum class DisplayForm { Window, FullScreen };

// The status the program ends with when the display is lost under it: the connection to
// the window system closed (the server ended, or another client closed the program's
// connection), or no form of the window could be set up again.
constexpr int DisplayLostStatus = 1;

// Pixel layouts of a screen; lines of the 5-6-5 page are converted into them. Rgba8888 is
// the browser canvas's: the bytes red, green, blue and an opaque alpha.
enum class PixelFormat { Rgb565, Rgb555, Xrgb8888, Rgba8888 };

// The memory the display thread writes converted page lines into.
struct Surface {
  std::uint8_t* pixels = nullptr;
  int pitchBytes = 0;
  PixelFormat format = PixelFormat::Rgb565;
  // Where the picture stands on the surface and how large: 800 x 600 at the top left,
  // lower down in a full-screen mode taller than 600, each program pixel a block of
  // pixels where the screen's pixels are smaller than the desktop's points or the full
  // screen is larger than its picture. Page line y covers the surface's lines
  // placeLine(place, y) up to placeLine(place, y + 1), offset by place.top.
  PicturePlace place;
};

enum class WindowEventKind {
  Key,           // keyCode holds a key code for the key queue
  CloseRequest,  // close button, window manager or Alt+F4
  ToggleForm,    // Alt+Enter or a request to maximise the window
  Activated,     // the program became the active application
  Deactivated,   // it stopped being the active application
  Repaint,       // the window's picture must be shown again
  WindowGone,    // another client destroyed the window: the form must be set up again
  Tap,           // a finger touched the screen (a touch screen's own, not a touch pad)
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Key;
  KeyCode keyCode = NoKey;
};

// The line the program is reading, if any: for a platform that shows it in other ways too
// (the browser's keyboard on a touch screen, its text copy for screen readers).
struct LineInput {
  bool reading = false;   // the program waits in its line input
  bool everRead = false;  // a line input has ended this run: the program is past its prompt
  std::string line;       // what is typed so far, in code page 437
  int row = 0;            // the cell the line starts at, 1-based; 0 before the first input
  int column = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Everything below but beep runs on the display thread.
  // Connects to the window system and saves what closing must restore (the screen saver).
  virtual bool start(const std::string& title) = 0;
  // Builds the window in the form; false, with nothing left on screen, when it cannot.
  virtual bool openForm(DisplayForm form) = 0;
  // Takes the current form down: window gone, the desktop's own mode back.
  virtual void closeForm() = 0;
  // The form last asked of openForm: the one on screen while a window is open. The one
  // record of it; the display asks here rather than keeping a copy.
  virtual DisplayForm form() const = 0;
  // Restores what start saved and disconnects.
  virtual void stop() = 0;

  virtual Surface surface() = 0;
  // Shows picture lines firstLine..lastLine of the surface, already converted, on screen.
  virtual void present(int firstLine, int lastLine) = 0;
  // Collects the pending window events, at most capacity of them; returns how many.
  virtual int pollEvents(WindowEvent* events, int capacity) = 0;
  // The display thread's rest: sleeps until a window event is pending or wake is called,
  // at most timeoutMs; at once when one already is, or wake was called since the last
  // rest. True unless the time ran out with nothing come. The wait collects no event:
  // pollEvents does.
  virtual bool waitForEvent(int timeoutMs) = 0;
  // Ends the display thread's rest, or the next one when none is under way. From any
  // thread, at any time between start and stop, and harmless outside them.
  virtual void wake() = 0;
  // The program began or ended reading a line, or the line changed. Most platforms show the
  // line only in the picture and do nothing here.
  virtual void showLineInput(const LineInput& input) { static_cast<void>(input); }

  // Starts the tone; may be called from any thread, returns at once.
  virtual void beep() = 0;
};

}  // namespace screen
