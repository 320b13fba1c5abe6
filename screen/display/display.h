// The display: the window the platform shows, the pages the text screen draws into, the
// changed-line flags, the key queue its thread fills, and the display lock the drawing
// operations share with that thread. It knows nothing of text; the text screen above it
// opens and closes it (lifecycle.h) and draws through the target it hands over.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "screen/base/geometry.h"

namespace screen {

class KeyQueue;
class Platform;

struct DrawTarget;

constexpr int NoLine = -1;

// Starts the display thread with the platform usePlatform chose and waits until it has the
// window up: full screen when fullScreen is set and the platform allows it, else a window
// (and the other way round). False when neither could be had. Closes no display: the
// caller does that first.
bool openDisplay(bool fullScreen);
// Whether a display is open: the one record of it.
bool displayOpen();
// Takes the display down and waits for the display thread; nothing when none is open.
void closeDisplay();
// The page, flags, lock and beep the text screen draws with while the display is open.
DrawTarget displayDrawTarget();

// The display lock, taken by the program's thread wherever it touches what the display
// thread shares: the text screen's drawing takes it through its draw target, the keyboard
// and the tests through these. unlockDisplay flags pixel lines firstLine..lastLine as
// changed (when the work page is the shown page) and releases the lock; NoLine names none.
// Only one thread, the one that draws, may take it this way: the lock is built for that
// thread and the display thread alone (see display_lock.h).
void lockDisplay();
void unlockDisplay(int firstLine = NoLine, int lastLine = NoLine);

// Ends the display thread's rest at once, as a change to the picture does; nothing while no
// display is open. For the drawing that finds the thread resting, and for tests and
// benchmarks that wait for passes. From the program's thread.
void wakeDisplay();

// The key queue of the open display, which its thread fills from the window's key events;
// nullptr while no display is open. Its indices are read and changed under the display
// lock. For the keyboard operations.
KeyQueue* displayKeyQueue();

// What the keyboard's line input is doing, for the display thread: it hands it on to the
// platform, and it tells what a tap on a touch screen means (the space bar once the line
// input is over, nothing while it is read). reading: the program waits in its line input,
// whose text so far is line, starting at cell (row, column); false once it has ended. The
// line is taken over, never copied, so this allocates nothing. Takes the display lock;
// nothing happens while no display is open.
void setLineInput(bool reading, std::string&& line, int row, int column);

// Sounds the 1000 Hz, 250 ms tone without waiting for it; silent when nothing can play it.
void soundBeep();

// The title the window shows: the program's file name without directory and extension.
std::string windowTitleFor(const std::string& programPath);

// Chooses the platform the next display opens with. Opening a display with none chosen is
// a programming error: the program stops with a message.
void usePlatform(std::function<std::unique_ptr<Platform>()> factory);

}  // namespace screen
