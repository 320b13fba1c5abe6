// Where the display's passes run: the display's thread. On Linux and Windows it is a thread
// of the program's own; in the browser it is the page's own thread, driven by the page's
// timer, since only that thread may touch the canvas, the keys, the sound and the full
// screen. A system whose windows answer only on the process's main thread would run the
// ticks from its own loop there. The display (display.cpp) is one state machine on top: it
// opens at the first tick, runs a refresh pass at each and closes when told; nothing here
// knows of windows.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace screen {

class DisplayThread {
 public:
  // What follows a tick: the next tick one period after this one began; a rest first, until
  // something happens; or no more ticks.
  enum class Next { Tick, Rest, End };
  // One tick of the display, on the display's thread.
  using Tick = std::function<Next()>;
  // The rest of a thread of the program's own: sleeps until the window has an event or the
  // display is woken, or a time of its own has run out; true unless the time ran out with
  // nothing come. Whoever wakes the display ends it (the platform's wake).
  using Rest = std::function<bool()>;

  DisplayThread();
  // Finishes first (below) when the ticks were started.
  ~DisplayThread();
  DisplayThread(const DisplayThread&) = delete;
  DisplayThread& operator=(const DisplayThread&) = delete;

  // Has tick called on the display's thread until a call returns End: the first call at
  // once (a thread of the program's own) or one period from now (a timer). A tick follows
  // the one before one period after it began; after a tick that asks for a rest, once the
  // rest is over as well: on a thread of the program's own the rest is the given one, in
  // the browser the page's timer stops until wake. Endings (program.h) never interrupt a
  // tick. Returns at once. Called once, from the program's thread.
  void start(Tick tick, std::chrono::milliseconds period, Rest rest);

  // Ends a rest of the page's timer, from any thread; where the rest is the given one, its
  // own waker ends it and this does nothing.
  void wake();

  // Cuts short the pause before the next tick, so that closing waits for no pause, and
  // waits until a tick has returned End. The caller sees to it first that the next tick
  // will, and ends a rest under way. From the program's thread, never the display's, which
  // cannot wait for itself; nothing when start was never called.
  void finish();

 private:
  struct Runner;  // the system's own: the thread, or the page's timer
  std::unique_ptr<Runner> runner_;
};

// Whether the calling thread is the display's, the one that runs the ticks.
bool onDisplayThread();

}  // namespace screen
