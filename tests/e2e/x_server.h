// A private X server for one test, and what a test does with it: find the program's
// window, read its geometry, ask it to close, press keys (xdotool), take a screenshot,
// read the display mode and the screen saver's state. The server is Xvfb (one mode per
// screen), or Xorg with its dummy video driver, which switches modes as a real monitor's
// driver does. A window manager (openbox) can be started on either; without one, windows
// sit directly on the root window. A Wayland compositor (weston) can be nested in it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/process.h"

namespace e2e {

// A picture of the whole screen in 0xRRGGBB; each component holds the screen's own bits
// in its high bits (a 16-bit screen's white reads 0xF8FCF8).
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  // Whether every pixel of lines y0..y1 (both included) is black.
  bool linesBlack(int y0, int y1) const;
  // The picture brought to width x height by taking, for each pixel, the one whose area
  // holds its centre: undoes a scaler that repeats pixels without blending them.
  Screenshot scaledTo(int newWidth, int newHeight) const;
};

// A top-level window as the X server sees it.
struct WindowInfo {
  unsigned long id = 0;
  int x = 0;  // the inner area's position on the screen
  int y = 0;
  int width = 0;
  int height = 0;
  // The window announces a fixed size (minimum = maximum) to window managers: it cannot
  // be resized. The program's window form does; its full-screen window does not.
  bool fixedSize = false;
  // The window manager's frame around it, or the window itself when none is running.
  int frameX = 0;
  int frameY = 0;
  int frameWidth = 0;
  int frameHeight = 0;
};

// A desktop on Xorg's dummy video driver: the modes its monitor offers, the desktop's own
// first, each "WIDTHxHEIGHT", and the depth. Room for several monitors side by side comes
// from a larger screen ("3840x1080"), their layout from xrandr.
struct XorgDesktop {
  XorgDesktop(std::vector<std::string> desktopModes, int desktopDepth = 24,
              std::string largest = {})
      : modes(std::move(desktopModes)), depth(desktopDepth), largestScreen(std::move(largest)) {}
  std::vector<std::string> modes;
  int depth = 24;
  std::string largestScreen;
};

class XServer {
 public:
  // Starts Xvfb on a free display with one screen of `screenSpec` ("800x600x16") and
  // connects to it; nothing when the server does not come up.
  static std::unique_ptr<XServer> start(const std::string& screenSpec);
  // Starts Xorg with the dummy driver on a free display, from a configuration written for
  // `desktop`; nothing when it does not come up. Xorg needs root, as CI runs.
  static std::unique_ptr<XServer> startXorg(const XorgDesktop& desktop);
  // Starts GNOME's Wayland session without a screen (gnome_session: mutter with one
  // virtual monitor of `monitor`, "1920x1080", at `scale`, and XWayland) and connects to
  // its XWayland;
  // nothing when it does not come up within a minute, with what the session wrote in
  // `report`. Screenshots then come through mutter's screen cast, and keys for Wayland
  // clients through mutter (sessionKeys); xdotool reaches X11 clients only.
  static std::unique_ptr<XServer> startGnome(const std::string& monitor, int scale,
                                             std::string& report);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", for a child's DISPLAY.
  const std::string& display() const { return display_; }
  // cleanEnvironment() with DISPLAY set to this server (and XAUTHORITY where it needs one).
  std::vector<std::string> environment() const;
  // GNOME's session: cleanEnvironment() with everything the session sets for its programs,
  // DISPLAY and WAYLAND_DISPLAY both among them.
  std::vector<std::string> sessionEnvironment() const;
  // GNOME's session: presses each key by xdotool's name ("7", "Return", "alt+Return")
  // through mutter's remote desktop interface, which reaches Wayland clients too.
  bool sessionKeys(const std::vector<std::string>& names);

  // Starts openbox and waits until it manages windows; false when it does not.
  bool startWindowManager();
  // Waits until the window manager has handled everything asked of it so far (a mode
  // switch, a window's request); false when it does not.
  bool settleWindowManager();
  // Starts a Wayland compositor nested in this server, its output the screen's size, and
  // waits until it accepts Wayland clients; false when it does not. Weston draws no
  // window frames; sway (a tiling one) draws them where a client asks it to. `scale` is
  // the output's scale, as a desktop at 200 % has 2: whole for weston, also 1.5 for sway.
  enum class Compositor { Weston, Sway };
  bool startWayland(Compositor compositor = Compositor::Weston, double scale = 1);
  // Whether the compositor was started and how it ended if it has, then what it wrote to
  // its standard error: the cause, when startWayland() returned false.
  std::string compositorReport();
  // cleanEnvironment() with the Wayland compositor's socket and no DISPLAY.
  std::vector<std::string> waylandEnvironment() const;

  // The display mode xrandr reports as current ("800x600") for the output so named, or
  // the first output that has one; empty when it reports none.
  std::string currentMode(const std::string& output = {});
  // Runs xrandr on this server; true when it succeeded.
  bool xrandr(const std::vector<std::string>& arguments);
  // The whole layout as xrandr reports it: the screen's size, each output's modes, the
  // current one, its place and whether it is primary, and the monitors clients see.
  std::string layout();
  // The class of the window's visual: "TrueColor", "DirectColor", ...
  std::string visualClass(unsigned long window);
  // The screen saver as the desktop sets it (xset s): its timeout in seconds, 0 when off.
  int screenSaverTimeout();
  void setScreenSaverTimeout(int seconds);
  // Whether the screen saver has come on. A client can hold it back (SDL does, through
  // XScreenSaverSuspend); the server does not tell that, only what it does.
  bool screenSaverActive();

  int screenWidth() const;
  int screenHeight() const;
  Screenshot screenshot();

  // The viewable top-level window with this title, if there is one.
  std::optional<WindowInfo> findWindow(const std::string& title);
  // The window with this title the moment it shows: looked for again each time the server
  // tells that a window has been mapped, with no pause; nothing when `timeout` passes or
  // `stillWorth` turns false first.
  std::optional<WindowInfo> waitForShown(const std::string& title, Milliseconds timeout,
                                         const std::function<bool()>& stillWorth);
  // The icon the window carries for window managers (_NET_WM_ICON): width, height, then
  // the pixels as 0xAARRGGBB; empty while it has none.
  std::vector<unsigned long> windowIcon(unsigned long window);
  // The names in a list of atoms the window carries (_NET_WM_ALLOWED_ACTIONS, which a
  // window manager sets); empty when it has none.
  std::vector<std::string> windowAtoms(unsigned long window, const std::string& property);
  // Sends the window the close request its close button would (WM_DELETE_WINDOW).
  void requestClose(unsigned long window);
  // What a window manager does when its maximise button is pressed: it marks the window
  // maximised (_NET_WM_STATE). Openbox, like most, offers no such button for a window of
  // fixed size and refuses the request, so the test stands in for it here.
  void showMaximised(unsigned long window);
  // The same, announced as a window manager does once it has maximised a window: wine's
  // X11 driver reads whether a window is maximised when the window manager tells it of
  // its new place and size (a configure notice).
  void announceMaximised(unsigned long window);
  // Asks the window manager to close the window, as its close button does
  // (_NET_CLOSE_WINDOW); minimising and restoring go through xdotool.
  void requestManagerClose(unsigned long window);

  // The name of the pointer's current shape ("left_ptr" for the standard arrow); empty
  // for an unnamed or hidden one.
  std::string pointerShape();

  // Sets the screen's resources (the root window's RESOURCE_MANAGER, as xrdb and desktops
  // set it: "Xft.dpi:\t192\n"), which programs read as they connect.
  void setResources(const std::string& resources);

  // Runs xdotool on this server; true when it succeeded. Keys go to the focused window.
  bool xdotool(const std::vector<std::string>& arguments);
  // Key names as xdotool knows them: "Return", "alt+Return", "space".
  bool key(const std::string& keys) { return xdotool({"key", keys}); }
  bool type(const std::string& text) { return xdotool({"type", "--delay", "20", text}); }

 private:
  XServer() = default;
  // Starts the server argv (which names descriptor 3 for -displayfd) and connects to it.
  static std::unique_ptr<XServer> launch(const std::vector<std::string>& argv,
                                         std::unique_ptr<XServer> server);
  // Whether any top-level window is shown.
  bool anyWindowShown();
  // Shows a window of the test's own and waits until the window manager has mapped it.
  bool windowManagerSettled(std::chrono::steady_clock::time_point deadline);
  // Sends a client message about `window` to the root window, as pagers and buttons do.
  void sendToRoot(unsigned long window, const char* type, std::initializer_list<long> data);

  std::string scratch_;  // a private folder: Xorg's configuration and log, weston's socket
  std::optional<Process> server_;
  std::optional<Process> windowManager_;
  std::optional<Process> compositor_;
  std::string display_;
  std::string waylandSocket_;  // the compositor's socket: its name, then its path
  // GNOME's session: what it sets for its programs ("NAME=value"), empty on other servers.
  std::vector<std::string> session_;
  std::string xauthority_;  // the server's authority file, where it needs one
  // GNOME's session: the monitor's picture through mutter's screen cast.
  Screenshot sessionScreenshot();
  // GNOME's session: hands a request to the session's first program (gnome_remote.py
  // hold) and returns its answer, or what kept it from answering.
  std::string askSession(const std::string& request);
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

// A Wayland compositor with no X server, no seat and no input devices at all: weston's
// headless backend, as kiosks, remote sessions and test machines run one.
class HeadlessWayland {
 public:
  // Starts it and waits until it serves clients; nothing when it does not.
  static std::unique_ptr<HeadlessWayland> start();
  ~HeadlessWayland();
  HeadlessWayland(const HeadlessWayland&) = delete;
  HeadlessWayland& operator=(const HeadlessWayland&) = delete;

  // cleanEnvironment() with the compositor's socket and no X display.
  std::vector<std::string> environment() const;

 private:
  HeadlessWayland() = default;
  std::string scratch_;  // its runtime folder
  std::optional<Process> compositor_;
};

}  // namespace e2e
