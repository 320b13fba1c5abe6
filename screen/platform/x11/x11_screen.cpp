// The full-screen mode switch done through XRandR directly. SDL's own switch turns the
// monitor off, shrinks the whole screen to the new mode's size and turns the monitor on
// again: with a second monitor to the left, the primary one no longer fits when the
// desktop's mode comes back and stays off; and window managers pull every window into
// the shrunken screen. Here only the monitor's mode changes.
#include "screen/platform/x11/x11_screen.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "screen/platform/platform.h"
#include "screen/platform/sdl/display_modes.h"
#include "screen/platform/x11/x11_guardian.h"

namespace screen {
namespace {

int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

// The connection to the X server is gone: the server ended, or another client closed the
// program's connection (XKillClient, as xkill and a window manager's "kill" do). Nothing
// can be drawn or taken down through it any more; the guardian gives the desktop back
// through its own connection where the server still runs, and the program ends with the
// status of a display lost. Xlib would end the process if this returned.
int endOnLostConnection(Display*) {
  desktopBackByGuardian();
  static constexpr char Message[] = "combinaciones: the connection to the display was lost\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, Message, sizeof Message - 1);
  _exit(DisplayLostStatus);
}

// The output the full screen goes to: the primary one, as SDL's first display, else the
// first one that shows something.
RROutput fullScreenOutput(Display* display, XRRScreenResources* resources) {
  const RROutput primary = XRRGetOutputPrimary(display, DefaultRootWindow(display));
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < resources->noutput; ++i) {
      const RROutput output = resources->outputs[i];
      if (pass == 0 && output != primary) continue;
      XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
      const bool shows = info != nullptr && info->connection == RR_Connected && info->crtc != None;
      if (info != nullptr) XRRFreeOutputInfo(info);
      if (shows) return output;
    }
  return None;
}

const XRRModeInfo* findMode(const XRRScreenResources* resources, RRMode id) {
  for (int i = 0; i < resources->nmode; ++i)
    if (resources->modes[i].id == id) return &resources->modes[i];
  return nullptr;
}

// A mode as SDL describes it, in the desktop's pixel format (X11 cannot change depth).
SDL_DisplayMode describe(const XRRModeInfo& mode, Uint32 format) {
  const double lines = mode.vTotal * ((mode.modeFlags & RR_DoubleScan) ? 2.0 : 1.0) /
                       ((mode.modeFlags & RR_Interlace) ? 2.0 : 1.0);
  const double dots = static_cast<double>(mode.hTotal) * lines;
  const int refresh = dots > 0 ? static_cast<int>(std::lround(mode.dotClock / dots)) : 0;
  return SDL_DisplayMode{format, static_cast<int>(mode.width), static_cast<int>(mode.height),
                         refresh, nullptr};
}

// Owners of what XRandR hands out, each freed with its own call however the switch goes.
struct FreeScreenResources {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct FreeOutputInfo {
  void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};
struct FreeCrtcInfo {
  void operator()(XRRCrtcInfo* info) const { XRRFreeCrtcInfo(info); }
};
struct FreeMonitors {
  void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};
using ScreenResources = std::unique_ptr<XRRScreenResources, FreeScreenResources>;
using OutputInfo = std::unique_ptr<XRROutputInfo, FreeOutputInfo>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, FreeCrtcInfo>;
using Monitors = std::unique_ptr<XRRMonitorInfo, FreeMonitors>;

// The X display of the window, when it is on X11.
Display* x11DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  return info.info.x11.display;
}

// Whether the server can switch a monitor's mode and hold the monitor: XRandR 1.5.
bool canSwitchModes(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  return XRRQueryExtension(display, &event, &error) != 0 &&
         XRRQueryVersion(display, &major, &minor) != 0 && major * 100 + minor >= 105;
}

// The full screen's monitor as the desktop has it: its output, its CRTC's layout (what
// the switch changes and the end gives back), and its modes as SDL describes them, with
// their ids.
struct MonitorLayout {
  RROutput output = None;
  DesktopLayout layout;
  SDL_DisplayMode desktop{};
  std::vector<SDL_DisplayMode> modes;
  std::vector<RRMode> ids;
};

// Nothing when no output shows a picture, or its CRTC drives more outputs than a layout
// holds.
std::optional<MonitorLayout> readLayout(Display* display, XRRScreenResources* resources,
                                        Uint32 format) {
  MonitorLayout monitor;
  monitor.output = fullScreenOutput(display, resources);
  if (monitor.output == None) return std::nullopt;
  const OutputInfo output(XRRGetOutputInfo(display, resources, monitor.output));
  if (!output) return std::nullopt;
  const CrtcInfo crtc(XRRGetCrtcInfo(display, resources, output->crtc));
  if (!crtc || crtc->noutput > DesktopLayout::MaxOutputs) return std::nullopt;
  const XRRModeInfo* desktop = findMode(resources, crtc->mode);
  if (desktop == nullptr) return std::nullopt;
  DesktopLayout& layout = monitor.layout;
  layout.crtc = output->crtc;
  layout.x = crtc->x;
  layout.y = crtc->y;
  layout.mode = crtc->mode;
  layout.rotation = crtc->rotation;
  layout.outputCount = static_cast<std::uint32_t>(crtc->noutput);
  std::copy(crtc->outputs, crtc->outputs + crtc->noutput, layout.outputs);
  monitor.desktop = describe(*desktop, format);
  for (int i = 0; i < output->nmode; ++i)
    if (const XRRModeInfo* mode = findMode(resources, output->modes[i])) {
      monitor.modes.push_back(describe(*mode, format));
      monitor.ids.push_back(mode->id);
    }
  return monitor;
}

// The mode the full screen takes among the monitor's (chooseFullScreenMode), with its id;
// nothing when none fits.
struct ChosenMode {
  RRMode id = None;
  SDL_DisplayMode mode{};
};

std::optional<ChosenMode> chooseMode(const MonitorLayout& monitor) {
  const std::optional<SDL_DisplayMode> chosen =
      chooseFullScreenMode(monitor.modes, monitor.desktop);
  if (!chosen) return std::nullopt;
  for (std::size_t i = 0; i < monitor.modes.size(); ++i)
    if (monitor.modes[i].w == chosen->w && monitor.modes[i].h == chosen->h &&
        monitor.modes[i].refresh_rate == chosen->refresh_rate)
      return ChosenMode{monitor.ids[i], *chosen};
  return std::nullopt;
}

// Window managers place windows by the monitors XRandR reports, which follow the CRTC's
// mode: a monitor of the program's own, exactly as the desktop's was, keeps that one where
// it was for them. This is the desktop's monitor of the output renamed as the program's,
// when XRandR made it from the CRTC (automatic); none when the desktop defined its own
// monitor there, which stays as it is. It owns the list the monitor's outputs point into.
struct MonitorToHold {
  Monitors list;
  XRRMonitorInfo* monitor = nullptr;
};

MonitorToHold monitorToHold(Display* display, RROutput output) {
  MonitorToHold held;
  int count = 0;
  held.list.reset(XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
  for (int i = 0; held.list && i < count; ++i) {
    XRRMonitorInfo& monitor = held.list.get()[i];
    if (std::find(monitor.outputs, monitor.outputs + monitor.noutput, output) ==
        monitor.outputs + monitor.noutput)
      continue;
    if (monitor.automatic) {
      monitor.name = XInternAtom(display, "COMBINACIONES", False);
      monitor.automatic = False;
      held.monitor = &monitor;
    }
    break;
  }
  return held;
}

// Switches the monitor's CRTC to the mode, holding the monitor for window managers, under
// a server grab; records the monitor held in the layout. The guardian is started with the
// whole layout before anything of it changes: whatever ends the program from then on, the
// desktop comes back. False when the server refuses the mode (one that does not fit the
// screen where the monitor stands): nothing was switched, but a monitor may be held.
bool switchMode(Display* display, XRRScreenResources* resources, RROutput output,
                DesktopLayout& layout, RRMode mode) {
  XGrabServer(display);
  MonitorToHold held = monitorToHold(display, output);
  if (held.monitor != nullptr) layout.heldMonitor = held.monitor->name;
  startDesktopGuardian(DisplayString(display), layout);
  if (held.monitor != nullptr) XRRSetMonitor(display, DefaultRootWindow(display), held.monitor);
  held.list.reset();
  std::vector<RROutput> outputs(layout.outputs, layout.outputs + layout.outputCount);
  const Status status = XRRSetCrtcConfig(display, resources, layout.crtc, CurrentTime, layout.x,
                                         layout.y, mode, static_cast<Rotation>(layout.rotation),
                                         outputs.data(), static_cast<int>(outputs.size()));
  XUngrabServer(display);
  XSync(display, False);
  return status == RRSetConfigSuccess;
}

}  // namespace

// Everything the switch changed, as it was before.
struct X11ModeSwitch::Saved {
  Display* display = nullptr;
  // The monitor's CRTC as it was, and the monitor as window managers knew it, held in place
  // by a monitor of the program's own while the mode is switched (None when the desktop
  // had defined its own already).
  DesktopLayout layout;
  SDL_Rect shown{};
  bool switched = false;  // false where the desktop's mode already is the one wanted
};

void keepXErrorsFromEndingTheProgram() {
  XSetErrorHandler(ignoreXError);
  XSetIOErrorHandler(endOnLostConnection);
}

bool windowGoneOnX11(const SDL_SysWMmsg& message, SDL_Window* window) {
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify)
    return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
         message.msg.x11.event.xdestroywindow.window == info.info.x11.window;
}

void letGoOfGoneWindowOnX11(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0) return;
  XEvent unmapped{};
  unmapped.xunmap.type = UnmapNotify;
  unmapped.xunmap.display = info.info.x11.display;
  unmapped.xunmap.event = info.info.x11.window;
  unmapped.xunmap.window = info.info.x11.window;
  XPutBackEvent(info.info.x11.display, &unmapped);
}

void unmapOnX11(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XUnmapWindow(info.info.x11.display, info.info.x11.window);
  XSync(info.info.x11.display, False);
}

std::string trueColorVisualId() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {};
  const int screen = DefaultScreen(display);
  XVisualInfo visual{};
  std::string id;
  if (XMatchVisualInfo(display, screen, DefaultDepth(display, screen), TrueColor, &visual) != 0)
    id = std::to_string(visual.visualid);
  XCloseDisplay(display);
  return id;
}

int x11WindowPixelScale() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  double dpi = 0;
  // The resources as the desktop set them on the screen when the connection was made.
  if (const char* resources = XResourceManagerString(display); resources != nullptr) {
    XrmInitialize();
    if (XrmDatabase database = XrmGetStringDatabase(resources); database != nullptr) {
      char* type = nullptr;
      XrmValue value{};
      if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != 0 &&
          value.addr != nullptr)
        dpi = std::strtod(value.addr, nullptr);
      XrmDestroyDatabase(database);
    }
  }
  XCloseDisplay(display);
  return dpi >= 96 ? static_cast<int>(dpi / 96 + 0.01) : 1;
}

std::optional<SDL_Rect> xwaylandMonitor(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  Display* display = info.info.x11.display;
  int event = 0, error = 0;
  if (XRRQueryExtension(display, &event, &error) == 0) return std::nullopt;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (resources == nullptr) return std::nullopt;
  std::optional<SDL_Rect> monitor;
  const RROutput output = fullScreenOutput(display, resources);
  const Atom emulation = XInternAtom(display, "RANDR Emulation", True);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* value = nullptr;
  const bool emulated =
      output != None && emulation != None &&
      XRRGetOutputProperty(display, output, emulation, 0, 1, False, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &value) == Success &&
      format == 32 && count == 1 && *reinterpret_cast<const long*>(value) != 0;
  if (value != nullptr) XFree(value);
  XRROutputInfo* outputInfo = emulated ? XRRGetOutputInfo(display, resources, output) : nullptr;
  XRRCrtcInfo* crtc =
      outputInfo != nullptr ? XRRGetCrtcInfo(display, resources, outputInfo->crtc) : nullptr;
  if (crtc != nullptr && crtc->width > 0 && crtc->height > 0)
    monitor =
        SDL_Rect{crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)};
  if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
  if (outputInfo != nullptr) XRRFreeOutputInfo(outputInfo);
  XRRFreeScreenResources(resources);
  return monitor;
}

std::unique_ptr<X11ModeSwitch> X11ModeSwitch::begin(SDL_Window* window) {
  Display* display = x11DisplayOf(window);
  if (display == nullptr || !canSwitchModes(display)) return nullptr;
  const ScreenResources resources(
      XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)));
  if (!resources) return nullptr;
  const std::optional<MonitorLayout> monitor =
      readLayout(display, resources.get(), SDL_GetWindowPixelFormat(window));
  if (!monitor) return nullptr;
  const std::optional<ChosenMode> chosen = chooseMode(*monitor);
  if (!chosen) return nullptr;
  auto saved = std::make_unique<Saved>();
  saved->display = display;
  saved->layout = monitor->layout;
  saved->shown = SDL_Rect{saved->layout.x, saved->layout.y, chosen->mode.w, chosen->mode.h};
  // The desktop's mode already is the one wanted: nothing to switch or give back.
  if (chosen->id == saved->layout.mode)
    return std::unique_ptr<X11ModeSwitch>(new X11ModeSwitch(std::move(saved)));
  const bool accepted =
      switchMode(display, resources.get(), monitor->output, saved->layout, chosen->id);
  saved->switched = true;
  auto switched = std::unique_ptr<X11ModeSwitch>(new X11ModeSwitch(std::move(saved)));
  // A refused mode: the monitor held is given back as the switch ends, here.
  if (!accepted) return nullptr;
  return switched;
}

X11ModeSwitch::X11ModeSwitch(std::unique_ptr<Saved> saved) : saved_(std::move(saved)) {}

X11ModeSwitch::~X11ModeSwitch() {
  if (!saved_->switched) return;
  restoreLayout(saved_->display, saved_->layout);
  // Only once the desktop is back: an end on the way still leaves it to the guardian.
  dismissDesktopGuardian();
}

SDL_Rect X11ModeSwitch::shown() const {
  return saved_->shown;
}

}  // namespace screen
