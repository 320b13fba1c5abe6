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
  // One tick of the display, on the display's thread: true while more are to follow.
  using Tick = std::function<bool()>;

  DisplayThread();
  // Finishes first (below) when the ticks were started.
  ~DisplayThread();
  DisplayThread(const DisplayThread&) = delete;
  DisplayThread& operator=(const DisplayThread&) = delete;

  // Has tick called on the display's thread until a call returns false: the first call at
  // once (a thread of the program's own) or one period from now (a timer), and each
  // further call one period after the one before returned. Endings (program.h) never
  // interrupt a tick. Returns at once. Called once, from the program's thread.
  void start(Tick tick, std::chrono::milliseconds period);

  // Cuts short the pause before the next tick, so that closing waits for no pause, and
  // waits until a tick has returned false. The caller sees to it first that the next tick
  // will. From the program's thread, never the display's, which cannot wait for itself;
  // nothing when start was never called.
  void finish();

 private:
  struct Runner;  // the system's own: the thread, or the page's timer
  std::unique_ptr<Runner> runner_;
};

// Whether the calling thread is the display's, the one that runs the ticks.
bool onDisplayThread();

}  // namespace screen
