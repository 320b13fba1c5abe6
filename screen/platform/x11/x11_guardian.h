// The desktop's guardian on X11: while the program holds the monitor's mode switched, a
// second process of the program's own holds the desktop's layout and a connection of its
// own to the X server. The program tells it when it has given the desktop back itself; an
// ending that gives the program no chance to (SIGKILL, a crash, the X connection closed
// under it) closes the socket between them instead, and the guardian gives the desktop
// back. Only the mode switch (x11_screen.cpp) uses this.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>

namespace screen {

// What giving the desktop back sets again: the monitor's CRTC in its own mode, place and
// rotation, driving its outputs, and the monitor the program held in its place removed.
// Numbers only, the server's own ids, so that another connection can use them.
struct DesktopLayout {
  static constexpr int MaxOutputs = 16;
  // Marks a layout sent by the program, for the guardian to check what it reads, and the
  // form of what follows: a change to the fields below takes a new version.
  static constexpr std::uint32_t Mark = 0x636f6d62;
  static constexpr std::uint32_t Version = 2;
  // The bytes of the mark and the version, which the guardian reads and checks first.
  static constexpr std::size_t HeaderSize = 8;
  std::uint32_t mark = Mark;
  std::uint32_t version = Version;
  std::uint64_t crtc = 0;
  std::uint64_t mode = 0;
  std::uint64_t heldMonitor = 0;  // None when the program held none
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t rotation = 0;
  std::uint32_t outputCount = 0;
  std::uint64_t outputs[MaxOutputs] = {};
};

// Sets the layout again through display, under a server grab, and waits until the
// server has done it. Requests the server refuses are skipped.
void restoreLayout(Display* display, const DesktopLayout& layout);

// Starts the guardian for the layout of the display so named; false when it cannot be
// started, and the switch then goes on unguarded. While the guardian runs, a crash
// (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) first has the desktop given back, then ends
// the program by its signal as before. Called on the display thread, one guardian at a
// time.
bool startDesktopGuardian(const char* displayName, const DesktopLayout& layout);
// The program has given the desktop back itself: the guardian ends without touching it,
// and is waited for. Nothing when none runs.
void dismissDesktopGuardian();
// The program ends without giving the desktop back: the guardian gives it back now, and
// this returns once it has ended (or after two seconds). Safe in a signal handler, and
// nothing when no guardian runs.
void desktopBackByGuardian();

}  // namespace screen
