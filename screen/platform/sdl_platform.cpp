// The SDL2 platform. Everything but the beep runs on the display thread: SDL is started,
// its window built, drawn and polled there and nowhere else. Pictures reach the screen
// through the window surface, which is the driver's own framebuffer wherever it has one
// (X11), so the pixels the display code converts are the pixels shown; only a driver
// without one (Wayland) gets a surface that SDL backs with its renderer.
#include "screen/platform/sdl_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screen/geometry.h"
#include "screen/platform/sdl_beep.h"
#include "screen/platform/sdl_display_modes.h"
#include "screen/platform/sdl_keys.h"
#include "screen/platform/sdl_subsystems.h"
#include "screen/platform/wayland_screen.h"
#include "screen/platform/x11_screen.h"
#if defined(_WIN32)
#include "screen/platform/windows_screen.h"
#endif
#if defined(__EMSCRIPTEN__)
#include "screen/platform/web_screen.h"
#endif

// Exported by SDL since 2.0.16, but declared in its header only by later versions.
extern "C" DECLSPEC void SDLCALL SDL_TLSCleanup(void);

namespace screen {
namespace {

constexpr int MaxCodesPerEvent = 8;

// Whether a Wayland client could name a compositor's socket at all. The Wayland library
// looks for it under XDG_RUNTIME_DIR unless it is handed a socket or an absolute path, and
// without either it writes a complaint to standard error: with no display at all, the
// program's one message line must stay the only output.
bool waylandReachable() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return std::getenv("WAYLAND_SOCKET") != nullptr || (runtime != nullptr && *runtime != '\0') ||
         (display != nullptr && display[0] == '/');
}

// SDL's video drivers that reach a screen, in SDL's order of preference, comma-separated.
std::string screenDrivers() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !(waylandReachable() && waylandDriverCanStart())) continue;
    list += (list.empty() ? "" : ",") + name;
  }
  return list;
}

// Whether the running video driver gives windows a framebuffer of its own. SDL's Linux
// drivers without one are Wayland's and the bare KMS/DRM one.
bool hasNativeFramebuffer() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "wayland") != 0 &&
         std::strcmp(driver, "kmsdrm") != 0;
}

// Whether the driver shows a full-screen mode by scaling the window to the output rather
// than switching the screen: a Wayland compositor switches no modes, and the display
// mode SDL reports stays the output's own.
bool emulatesModes() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

bool onX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

class SdlPlatform final : public Platform {
 public:
  bool start(const std::string& title) override;
  bool openForm(DisplayForm form) override;
  void closeForm() override;
  DisplayForm form() const override { return form_; }
  void stop() override;
  Surface surface() override;
  void present(int firstLine, int lastLine) override;
  int pollEvents(WindowEvent* events, int capacity) override;
#if defined(__EMSCRIPTEN__)
  void showLineInput(const LineInput& input) override {
    tellPageLineInput(input);
  }
#endif
  void beep() override {
    beeper_.beep();
  }

 private:
  bool openWindow();
  // Puts the window form's frame in the middle of the desktop; false while the frame's
  // size is not known.
  bool centreFrame();
  bool openFullScreen();
  // X11's full screen: the program switches the monitor's mode itself, and SDL's window
  // covers the monitor as it does a desktop's.
  bool openSwitchedFullScreen();
  // Takes the window surface (or the private one) ready for writing; false when neither
  // can be had or it is too small for the picture.
  bool prepareSurface();
  void unlockSurface();
  void clearToBlack();
  void translate(const SDL_Event& event);
  void add(WindowEventKind kind, KeyCode code = 0) {
    pending_.push_back(WindowEvent{kind, code});
  }

  SdlBeeper beeper_;
  SdlKeyTranslator keys_;
  std::string title_;
  bool videoStarted_ = false;
  bool saverWasEnabled_ = true;
  SDL_Cursor* arrow_ = nullptr;

  SDL_Window* window_ = nullptr;
  Uint32 windowId_ = 0;
  // X11's switched mode while the full-screen form is open.
  std::unique_ptr<X11ModeSwitch> modeSwitch_;
  // The form last asked of openForm: the display's one record of it (Platform::form).
  DisplayForm form_ = DisplayForm::Window;
  int topOffset_ = 0;
  bool frameCentred_ = true;
  // Set when the window's whole surface, margins of a taller mode included, must be shown
  // again at the next present.
  bool wholeSurfaceDirty_ = false;

  // The surface written this pass: the window's own, or, when its format is not one the
  // display code writes, a private XRGB8888 one blitted into it at present.
  SDL_Surface* target_ = nullptr;
  SDL_Surface* private_ = nullptr;
  bool targetLocked_ = false;
  PixelFormat targetFormat_ = PixelFormat::Rgb565;

  // Translated events not yet handed out: one SDL event may give several.
  std::vector<WindowEvent> pending_;
  std::size_t pendingTaken_ = 0;
  // SDL may report one close request twice, as a window close and then as a quit.
  bool closeJustReported_ = false;
};

bool SdlPlatform::start(const std::string& title) {
  title_ = title;
  // The display code handles SIGINT, SIGTERM and SIGHUP itself.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  // On Wayland, SDL 2.26 crashed in its decoration library's callbacks, with or without
  // its drawing plugin (as the window came, or when one went and another came on
  // Alt+Enter); without that library SDL asks the compositor for its own frame where it
  // offers one.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  // A close request is a key for the program, not a reason to quit.
  SDL_SetHintWithPriority(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0", SDL_HINT_OVERRIDE);
  // On Windows SDL reports Alt+F4 both as a close request and as the key, whose code is
  // the close request's: the key alone makes one press one close request.
  SDL_SetHintWithPriority(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1", SDL_HINT_OVERRIDE);
  // The screen saver stays off while the display is open: SDL suspends it as video
  // starts. Asked before that, SDL reports it as the desktop has it (SDL has not held it
  // back); stop() lifts the suspension again, which leaves the desktop's own setting.
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0", SDL_HINT_OVERRIDE);
  saverWasEnabled_ = SDL_IsScreenSaverEnabled() == SDL_TRUE;
  keepXErrorsFromEndingTheProgram();
  // Only a driver that shows a picture to a person will do; SDL would otherwise fall back
  // to drawing into memory. A driver named in SDL's own environment variable still wins.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, screenDrivers().c_str());
  {
    const std::lock_guard subsystems(sdlSubsystemLock());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  }
  videoStarted_ = true;
  if (onX11()) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, trueColorVisualId().c_str());
    // X's own events, to see the window destroyed by another client (SDL tells nothing of
    // that): the program must never run on without a picture.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  // Where the driver has a framebuffer of its own (X11), the window surface is it, in the
  // screen's format, not a texture behind a renderer. Wayland has none: there SDL backs
  // the surface with its renderer, or the window would get no surface at all. SDL reads
  // the hint once, at the first window surface.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, hasNativeFramebuffer() ? "0" : "1",
                          SDL_HINT_OVERRIDE);
  SDL_DisableScreenSaver();
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  return true;
}

void SdlPlatform::stop() {
#if defined(__EMSCRIPTEN__)
  // The page's canvas stays as the window in both forms (closeForm) until here, and the
  // last picture stays on it after.
  if (window_ != nullptr) {
    unlockSurface();
    holdPicture();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    target_ = nullptr;
    if (private_ != nullptr) SDL_FreeSurface(private_);
    private_ = nullptr;
  }
#endif
  if (videoStarted_) {
    SDL_StopTextInput();
    if (arrow_ != nullptr) SDL_FreeCursor(arrow_);
    arrow_ = nullptr;
    if (saverWasEnabled_) SDL_EnableScreenSaver();
    quitSdlSubsystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
  }
#if defined(__EMSCRIPTEN__)
  showHeldPicture();
#endif
  // SDL frees what it keeps per thread (its error message) only on threads it started;
  // the display thread is the program's own, so it hands that back before it ends.
  SDL_TLSCleanup();
}

bool SdlPlatform::openForm(DisplayForm form) {
  if (!videoStarted_) return false;
#if defined(__EMSCRIPTEN__)
  // In the browser both forms are the one canvas, and the full screen is the page's own,
  // which only the page can enter (on Alt+Enter): the form follows the page's.
  if (form == DisplayForm::FullScreen && !pageFullScreen()) return false;
  if (window_ != nullptr) {
    if (form == DisplayForm::Window) leavePageFullScreen();
    form_ = form;
    wholeSurfaceDirty_ = true;
    return true;
  }
  if (!canvasUsable()) return false;
#endif
  closeForm();
  form_ = form;
  const bool opened = form == DisplayForm::Window ? openWindow() : openFullScreen();
  // A window whose surface SDL cannot give (a screen layout it has no framebuffer for)
  // would stay blank: the form fails instead.
  if (!opened || !prepareSurface()) {
    if (window_ != nullptr) {
      unlockSurface();
      SDL_SetWindowFullscreen(window_, 0);
      modeSwitch_.reset();
      SDL_DestroyWindow(window_);
      SDL_ResetKeyboard();
    }
    window_ = nullptr;
    target_ = nullptr;
    return false;
  }
  windowId_ = SDL_GetWindowID(window_);
#if defined(_WIN32)
  adaptOnWindows(window_);
#endif
  if (arrow_ != nullptr) SDL_SetCursor(arrow_);
  SDL_ShowCursor(SDL_ENABLE);
  SDL_RaiseWindow(window_);
  SDL_StartTextInput();
  clearToBlack();
#if defined(__EMSCRIPTEN__)
  tellPagePictureShown();
#endif
  return true;
}

bool SdlPlatform::openWindow() {
  topOffset_ = 0;
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenWidth, ScreenHeight, SDL_WINDOW_SHOWN);
  if (window_ == nullptr) return false;
  frameCentred_ = centreFrame();
  return true;
}

bool SdlPlatform::centreFrame() {
  // SDL centres the inner area; with a window manager's frame around it, the frame is
  // what stands centred on the desktop. The frame's size is known only once the window
  // manager has taken the window on, which SDL learns from the window's events.
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_Rect desktop{};
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 ||
      top + left + bottom + right == 0 ||
      SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &desktop) != 0)
    return false;
  SDL_SetWindowPosition(window_, desktop.x + (desktop.w - (left + ScreenWidth + right)) / 2 + left,
                        desktop.y + (desktop.h - (top + ScreenHeight + bottom)) / 2 + top);
  return true;
}

bool SdlPlatform::openFullScreen() {
  if (onX11()) return openSwitchedFullScreen();
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
  std::vector<SDL_DisplayMode> modes;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) == 0) modes.push_back(mode);
  }
  const std::optional<SDL_DisplayMode> mode = chooseFullScreenMode(modes, desktop);
  if (!mode) return false;
  topOffset_ = pictureTop(mode->h);
  // The switched mode shows the screen from the display's top-left corner, so that is
  // where the window goes. A window manager would move a full-screen window there itself;
  // without one (a kiosk, an xinit session) the window stays where it was made.
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return false;
  // Built hidden, so that the mode is chosen before the window first shows.
  window_ = SDL_CreateWindow(title_.c_str(), bounds.x, bounds.y, mode->w, mode->h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (window_ == nullptr) return false;
  if (SDL_SetWindowDisplayMode(window_, &*mode) != 0) return false;
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) return false;
  SDL_ShowWindow(window_);
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0 &&
      !(emulatesModes() && fullScreenOnceShown(window_)))
    return false;
  // Showing switches the mode; make sure it is the one asked for. Where the mode is
  // emulated, the window itself has the mode's size and the compositor scales it to the
  // output, as a monitor's own scaler shows a real 800 x 600 mode.
  if (emulatesModes()) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return width == mode->w && height == mode->h;
  }
  SDL_DisplayMode current{};
  return SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &current) == 0 &&
         current.w == mode->w && current.h == mode->h;
}

bool SdlPlatform::openSwitchedFullScreen() {
  // Built hidden, so that the mode is switched before the window first shows.
  window_ = SDL_CreateWindow(title_.c_str(), 0, 0, ScreenWidth, ScreenHeight,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (window_ == nullptr) return false;
  modeSwitch_ = X11ModeSwitch::begin(window_);
  if (!modeSwitch_) return false;
  const SDL_Rect shown = modeSwitch_->shown();
  topOffset_ = pictureTop(shown.h);
  // The switched mode shows the screen from the monitor's top-left corner: the window
  // covers exactly that. A window manager makes a full-screen window as large as the
  // monitor it knows, whose top-left part then shows; without one (a kiosk, an xinit
  // session) the window stays as it is made. SDL's idea of the monitor stays the
  // desktop's mode, so that its full screen switches nothing.
  SDL_SetWindowPosition(window_, shown.x, shown.y);
  SDL_SetWindowSize(window_, shown.w, shown.h);
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  SDL_ShowWindow(window_);
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlPlatform::closeForm() {
  if (window_ == nullptr) return;
#if defined(__EMSCRIPTEN__)
  // The canvas stays until stop(); the full screen is the page's.
  if (form_ == DisplayForm::FullScreen) leavePageFullScreen();
  return;
#endif
  unlockSurface();
  if (form_ == DisplayForm::FullScreen) {
    // The picture's area goes black before the desktop's mode comes back.
    if (SDL_Surface* shown = SDL_GetWindowSurface(window_)) {
      SDL_Rect picture{0, 0, ScreenWidth, ScreenHeight};
      SDL_FillRect(shown, &picture, SDL_MapRGB(shown->format, 0, 0, 0));
      SDL_UpdateWindowSurfaceRects(window_, &picture, 1);
    }
    unmapOnX11(window_);
    modeSwitch_.reset();
    SDL_SetWindowFullscreen(window_, 0);
  }
  letGoOfGoneWindowOnX11(window_);
  SDL_DestroyWindow(window_);
  // Keys held as the window goes are released where no window sees it; SDL would take
  // the next press of them (the next Alt+Enter) for a repeat.
  SDL_ResetKeyboard();
  window_ = nullptr;
  windowId_ = 0;
  target_ = nullptr;
  if (private_ != nullptr) SDL_FreeSurface(private_);
  private_ = nullptr;
  closeJustReported_ = false;
}

bool SdlPlatform::prepareSurface() {
  if (window_ == nullptr) return false;
#if defined(__EMSCRIPTEN__)
  // The canvas is drawn straight from a surface in its own byte order, only the lines that
  // changed (present): SDL's web framebuffer would copy and convert the whole canvas in
  // JavaScript at every present.
  if (private_ == nullptr) {
    private_ =
        SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 32, SDL_PIXELFORMAT_ABGR8888);
    if (private_ == nullptr) return false;
    SDL_FillRect(private_, nullptr, SDL_MapRGBA(private_->format, 0, 0, 0, 255));
  }
  target_ = private_;
  targetFormat_ = PixelFormat::Rgba8888;
  return true;
#endif
  // Asked for each time: SDL makes a new one when the window changes.
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
  if (shown == nullptr || shown->w < ScreenWidth || shown->h < topOffset_ + ScreenHeight)
    return false;
  if (const std::optional<PixelFormat> direct = directPixelFormat(shown->format->format)) {
    if (private_ != nullptr) SDL_FreeSurface(private_);
    private_ = nullptr;
    target_ = shown;
    targetFormat_ = *direct;
  } else {
    // Any other layout: the display code writes XRGB8888 and SDL only copies or repacks
    // those 8-bit components, whose low bits are already zero.
    if (private_ == nullptr || private_->w != shown->w || private_->h != shown->h) {
      if (private_ != nullptr) SDL_FreeSurface(private_);
      private_ =
          SDL_CreateRGBSurfaceWithFormat(0, shown->w, shown->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (private_ == nullptr) return false;
      SDL_SetSurfaceBlendMode(private_, SDL_BLENDMODE_NONE);
      SDL_FillRect(private_, nullptr, 0);
    }
    target_ = private_;
    targetFormat_ = PixelFormat::Xrgb8888;
  }
  if (!targetLocked_ && SDL_MUSTLOCK(target_)) {
    if (SDL_LockSurface(target_) != 0) return false;
    targetLocked_ = true;
  }
  return true;
}

void SdlPlatform::unlockSurface() {
  if (targetLocked_ && target_ != nullptr) SDL_UnlockSurface(target_);
  targetLocked_ = false;
}

void SdlPlatform::clearToBlack() {
  if (!prepareSurface()) return;
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
  unlockSurface();
  SDL_FillRect(target_, nullptr, SDL_MapRGB(target_->format, 0, 0, 0));
  if (target_ != shown) SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_);
  wholeSurfaceDirty_ = false;
}

Surface SdlPlatform::surface() {
  if (!prepareSurface()) return Surface{};
  return Surface{static_cast<std::uint8_t*>(target_->pixels), target_->pitch, targetFormat_,
                 topOffset_};
}

void SdlPlatform::present(int firstLine, int lastLine) {
  if (window_ == nullptr || target_ == nullptr) return;
#if defined(__EMSCRIPTEN__)
  if (wholeSurfaceDirty_) {
    firstLine = 0;
    lastLine = ScreenHeight - 1;
    wholeSurfaceDirty_ = false;
  }
  presentOnCanvas(private_->pixels, private_->pitch, firstLine, lastLine - firstLine + 1);
  return;
#endif
  unlockSurface();
  SDL_Rect lines{0, topOffset_ + firstLine, ScreenWidth, lastLine - firstLine + 1};
  if (target_ == private_) {
    SDL_Surface* shown = SDL_GetWindowSurface(window_);
    if (shown == nullptr) return;
    SDL_Rect to = lines;
    SDL_BlitSurface(private_, &lines, shown, &to);
  }
  if (wholeSurfaceDirty_) {
    SDL_UpdateWindowSurface(window_);
    wholeSurfaceDirty_ = false;
  } else {
    SDL_UpdateWindowSurfaceRects(window_, &lines, 1);
  }
}

int SdlPlatform::pollEvents(WindowEvent* events, int capacity) {
  if (pendingTaken_ == pending_.size()) {
    pending_.clear();
    pendingTaken_ = 0;
  }
  SDL_Event event;
  while (pending_.size() - pendingTaken_ < static_cast<std::size_t>(capacity) &&
         SDL_PollEvent(&event) == 1)
    translate(event);
#if defined(__EMSCRIPTEN__)
  // The page entered or left the browser's full screen (Alt+Enter, the browser's Esc or
  // F11): the program's form follows.
  if (window_ != nullptr && pageFullScreen() != (form_ == DisplayForm::FullScreen) &&
      pending_.size() - pendingTaken_ < static_cast<std::size_t>(capacity))
    add(WindowEventKind::ToggleForm);
#endif
  int count = 0;
  while (count < capacity && pendingTaken_ < pending_.size())
    events[count++] = pending_[pendingTaken_++];
  return count;
}

void SdlPlatform::translate(const SDL_Event& event) {
  const bool afterClose = closeJustReported_;
  closeJustReported_ = false;
  switch (event.type) {
    case SDL_QUIT:
      if (!afterClose) add(WindowEventKind::CloseRequest);
      break;
    case SDL_WINDOWEVENT:
      // Events of a window already taken down by a change of form say nothing now.
      if (event.window.windowID != windowId_) break;
      if (!frameCentred_ && form_ == DisplayForm::Window) frameCentred_ = centreFrame();
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          add(WindowEventKind::CloseRequest);
          closeJustReported_ = true;
          break;
        case SDL_WINDOWEVENT_MAXIMIZED:
          // Maximising means the other form; a window that stays is never left maximised.
          if (form_ == DisplayForm::Window) SDL_RestoreWindow(window_);
          add(WindowEventKind::ToggleForm);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          add(WindowEventKind::Activated);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          add(WindowEventKind::Deactivated);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          wholeSurfaceDirty_ = true;
          add(WindowEventKind::Repaint);
          break;
        default:
          break;
      }
      break;
    case SDL_SYSWMEVENT:
      if (window_ != nullptr && windowGoneOnX11(*event.syswm.msg, window_))
        add(WindowEventKind::WindowGone);
      break;
    case SDL_KEYDOWN: {
      if (switchesForm(event.key)) {
#if !defined(__EMSCRIPTEN__)
        // Holding Alt+Enter down does not switch back and forth. In the browser the page
        // has switched already, in the key's own handler.
        if (event.key.repeat == 0) add(WindowEventKind::ToggleForm);
#endif
        break;
      }
      KeyCode codes[MaxCodesPerEvent];
      const int count = keys_.keyDown(event.key, codes, MaxCodesPerEvent);
      for (int i = 0; i < count; ++i) add(WindowEventKind::Key, codes[i]);
      break;
    }
    case SDL_TEXTINPUT: {
      KeyCode codes[MaxCodesPerEvent];
      const int count = keys_.textInput(event.text, codes, MaxCodesPerEvent);
      for (int i = 0; i < count; ++i) add(WindowEventKind::Key, codes[i]);
      break;
    }
    case SDL_FINGERDOWN:
      // A finger on the screen itself; a touch pad's fingers move the pointer.
      if (SDL_GetTouchDeviceType(event.tfinger.touchId) == SDL_TOUCH_DEVICE_DIRECT)
        add(WindowEventKind::Tap);
      break;
    default:
      break;
  }
}

}  // namespace

std::unique_ptr<Platform> makeSdlPlatform() {
  return std::make_unique<SdlPlatform>();
}

}  // namespace screen
