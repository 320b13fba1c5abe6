// The full-screen mode switch done through XRandR directly. SDL's own switch turns the
// monitor off, shrinks the whole screen to the new mode's size and turns the monitor on
// again: with a second monitor to the left, the primary one no longer fits when the
// desktop's mode comes back and stays off; and window managers pull every window into
// the shrunken screen. Here only the monitor's mode changes.
#include "screen/platform/x11_screen.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "screen/platform.h"
#include "screen/platform/sdl_display_modes.h"
#include "screen/platform/x11_guardian.h"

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
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  Display* display = info.info.x11.display;
  const Window root = DefaultRootWindow(display);
  int event = 0, error = 0, major = 0, minor = 0;
  if (XRRQueryExtension(display, &event, &error) == 0 ||
      XRRQueryVersion(display, &major, &minor) == 0 || major * 100 + minor < 105)
    return nullptr;

  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (resources == nullptr) return nullptr;
  auto saved = std::make_unique<Saved>();
  saved->display = display;
  std::optional<SDL_DisplayMode> chosen;
  RRMode chosenId = None;
  const RROutput output = fullScreenOutput(display, resources);
  XRROutputInfo* outputInfo =
      output != None ? XRRGetOutputInfo(display, resources, output) : nullptr;
  XRRCrtcInfo* crtc =
      outputInfo != nullptr ? XRRGetCrtcInfo(display, resources, outputInfo->crtc) : nullptr;
  const XRRModeInfo* desktop = crtc != nullptr ? findMode(resources, crtc->mode) : nullptr;
  if (desktop != nullptr && crtc->noutput <= DesktopLayout::MaxOutputs) {
    DesktopLayout& layout = saved->layout;
    layout.crtc = outputInfo->crtc;
    layout.x = crtc->x;
    layout.y = crtc->y;
    layout.mode = crtc->mode;
    layout.rotation = crtc->rotation;
    layout.outputCount = static_cast<std::uint32_t>(crtc->noutput);
    std::copy(crtc->outputs, crtc->outputs + crtc->noutput, layout.outputs);
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    std::vector<SDL_DisplayMode> modes;
    std::vector<RRMode> ids;
    for (int i = 0; i < outputInfo->nmode; ++i)
      if (const XRRModeInfo* mode = findMode(resources, outputInfo->modes[i])) {
        modes.push_back(describe(*mode, format));
        ids.push_back(mode->id);
      }
    chosen = chooseFullScreenMode(modes, describe(*desktop, format));
    for (std::size_t i = 0; chosen && i < modes.size() && chosenId == None; ++i)
      if (modes[i].w == chosen->w && modes[i].h == chosen->h &&
          modes[i].refresh_rate == chosen->refresh_rate)
        chosenId = ids[i];
  }
  if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
  if (outputInfo != nullptr) XRRFreeOutputInfo(outputInfo);
  if (chosenId == None) {
    XRRFreeScreenResources(resources);
    return nullptr;
  }
  const DesktopLayout& layout = saved->layout;
  saved->shown = SDL_Rect{layout.x, layout.y, chosen->w, chosen->h};
  if (chosenId == layout.mode) {
    XRRFreeScreenResources(resources);
    return std::unique_ptr<X11ModeSwitch>(new X11ModeSwitch(std::move(saved)));
  }

  XGrabServer(display);
  // Window managers place windows by the monitors XRandR reports, which follow the CRTC's
  // mode: a monitor of the program's own, exactly as the desktop's was, keeps that one
  // where it was for them.
  int monitorCount = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &monitorCount);
  std::optional<XRRMonitorInfo> held;
  for (int i = 0; monitors != nullptr && i < monitorCount; ++i) {
    XRRMonitorInfo& monitor = monitors[i];
    if (std::find(monitor.outputs, monitor.outputs + monitor.noutput, output) ==
        monitor.outputs + monitor.noutput)
      continue;
    if (monitor.automatic) {
      held = monitor;
      held->name = XInternAtom(display, "COMBINACIONES", False);
      held->automatic = False;
      saved->layout.heldMonitor = held->name;
    }
    break;
  }
  // The guardian knows the whole layout before anything of it changes: whatever ends the
  // program from here on, the desktop comes back.
  startDesktopGuardian(DisplayString(display), layout);
  if (held) XRRSetMonitor(display, root, &*held);
  if (monitors != nullptr) XRRFreeMonitors(monitors);
  std::vector<RROutput> outputs(layout.outputs, layout.outputs + layout.outputCount);
  const Status status = XRRSetCrtcConfig(display, resources, layout.crtc, CurrentTime, layout.x,
                                         layout.y, chosenId, static_cast<Rotation>(layout.rotation),
                                         outputs.data(), static_cast<int>(outputs.size()));
  XRRFreeScreenResources(resources);
  XUngrabServer(display);
  XSync(display, False);
  saved->switched = true;
  auto switched = std::unique_ptr<X11ModeSwitch>(new X11ModeSwitch(std::move(saved)));
  // A mode that does not fit the screen where the monitor stands is refused: nothing was
  // switched, and the monitor held is given back as the switch ends.
  if (status != RRSetConfigSuccess) return nullptr;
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
