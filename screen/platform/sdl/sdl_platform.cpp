// The SDL2 platform, what every target does alike: starting SDL's video with a driver that
// reaches a screen, stopping it, and the window's events translated into the display's.
// The window, its forms and their picture are the window system's that serves the driver
// SDL started (window_systems.h), picked once as video starts. Pictures reach the screen
// through the window surface, which is the driver's own framebuffer wherever it has one
// (X11), so the pixels the display code converts are the pixels shown; only a driver
// without one (Wayland) gets a surface that SDL backs with its renderer.
#include "screen/platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "screen/platform/sdl/keys.h"
#include "screen/platform/sdl/private/sdl_platform_state.h"
#include "screen/platform/sdl/subsystems.h"
#include "screen/platform/sdl/video_drivers.h"
#include "screen/platform/sdl/window_systems.h"

// Exported by SDL since 2.0.16, but declared in its header only by later versions.
extern "C" DECLSPEC void SDLCALL SDL_TLSCleanup(void);

namespace screen {
namespace {

constexpr int MaxCodesPerEvent = 8;
constexpr int PollingRestMs = 10;

// Whether SDL's wait for an event sleeps until one comes or is pushed, where the window
// system lets it (WindowSystem::restsInEventWait): from SDL 2.0.22 on; earlier ones poll.
bool sdlWaitSleeps() {
  SDL_version linked;
  SDL_GetVersion(&linked);
  return SDL_VERSIONNUM(linked.major, linked.minor, linked.patch) >= SDL_VERSIONNUM(2, 0, 22);
}

}  // namespace

bool SdlPlatform::start(const std::string& title) {
  // The display code handles SIGINT, SIGTERM and SIGHUP itself.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  // A close request is a key for the program, not a reason to quit.
  SDL_SetHintWithPriority(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0", SDL_HINT_OVERRIDE);
  // The screen saver stays off while the display is open: SDL suspends it as video
  // starts. Asked before that, SDL reports it as the desktop has it (SDL has not held it
  // back); stop() lifts the suspension again, which leaves the desktop's own setting.
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0", SDL_HINT_OVERRIDE);
  saverWasEnabled_ = SDL_IsScreenSaverEnabled() == SDL_TRUE;
  prepareWindowSystems();
  // Only a driver that shows a picture to a person will do; SDL would otherwise fall back
  // to drawing into memory. Drivers named in SDL's own environment variable are taken as
  // asked, but never one that cannot start or cannot draw a window (startVideo): with
  // none left, no display.
  if (!startVideo()) return false;
  // Chosen once, from the driver SDL actually started.
  system_ = makeWindowSystem(runningVideoDriver(), *this, title);
  if (!system_) {
    quitSdlSubsystem(SDL_INIT_VIDEO);
    return false;
  }
  videoStarted_ = true;
  waitsForEvents_ = sdlWaitSleeps() && system_->restsInEventWait();
  {
    const std::lock_guard lock(wakeMutex_);
    wakeable_ = true;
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

bool SdlPlatform::openForm(DisplayForm form) {
  if (!videoStarted_) return false;
  return system_->openForm(form);
}

void SdlPlatform::closeForm() {
  if (system_) system_->closeForm();
}

// The form last asked of openForm: the window system's one record of it.
DisplayForm SdlPlatform::form() const {
  return system_ ? system_->form() : DisplayForm::Window;
}

Surface SdlPlatform::surface() {
  bool pictureNew = false;
  const Surface picture = system_->surface(pictureNew);
  // A new, black picture (the compositor's answer to full screen, a new scale): the whole
  // page is copied into it at the next pass.
  if (pictureNew) add(WindowEventKind::Repaint);
  return picture;
}

void SdlPlatform::present(int firstLine, int lastLine) {
  system_->present(firstLine, lastLine);
}

void SdlPlatform::showLineInput(const LineInput& input) {
  system_->showLineInput(input);
}

void SdlPlatform::stop() {
  {
    const std::lock_guard lock(wakeMutex_);
    wakeable_ = false;
  }
  if (system_) system_->beforeVideoStops();
  if (videoStarted_) {
    SDL_StopTextInput();
    if (arrow_ != nullptr) SDL_FreeCursor(arrow_);
    arrow_ = nullptr;
    if (saverWasEnabled_) SDL_EnableScreenSaver();
    quitSdlSubsystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
  }
  if (system_) system_->afterVideoStopped();
  // SDL frees what it keeps per thread (its error message) only on threads it started;
  // the display thread is the program's own, so it hands that back before it ends.
  SDL_TLSCleanup();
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
  // The form follows a switch made outside the program (the browser's full screen).
  if (pending_.size() - pendingTaken_ < static_cast<std::size_t>(capacity) &&
      system_->formSwitchedOutside())
    add(WindowEventKind::ToggleForm);
  int count = 0;
  while (count < capacity && pendingTaken_ < pending_.size())
    events[count++] = pending_[pendingTaken_++];
  return count;
}

// SDL sleeps on the window system's connection and wakes when an event comes in or one is
// pushed; the event stays queued for pollEvents. Where it cannot, its wait would look for
// events every millisecond: the rest is then a pass's pause, as if something had come.
bool SdlPlatform::waitForEvent(int timeoutMs) {
  // Events this platform made itself during the pass (a new drawable size is a repaint)
  // wait for the next one, not for the window system.
  if (pendingTaken_ < pending_.size()) return true;
  if (!waitsForEvents_) {
    SDL_Delay(static_cast<Uint32>(std::min(timeoutMs, PollingRestMs)));
    return true;
  }
  return SDL_WaitEventTimeout(nullptr, timeoutMs) == 1;
}

// An event of no meaning (translate passes it by): pushing it from another thread wakes
// SDL's wait, and queued before the wait begins it ends the wait at once.
void SdlPlatform::wake() {
  const std::lock_guard lock(wakeMutex_);
  if (!wakeable_) return;
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
}

void SdlPlatform::formOpened(SDL_Window* window) {
  windowId_ = SDL_GetWindowID(window);
  if (arrow_ != nullptr) SDL_SetCursor(arrow_);
  SDL_ShowCursor(SDL_ENABLE);
  SDL_RaiseWindow(window);
  SDL_StartTextInput();
}

void SdlPlatform::formClosed() {
  windowId_ = 0;
  closeJustReported_ = false;
}

void SdlPlatform::translate(const SDL_Event& event) {
  const bool afterClose = closeJustReported_;
  closeJustReported_ = false;
  switch (event.type) {
    case SDL_QUIT:
      if (!afterClose) add(WindowEventKind::CloseRequest);
      break;
    case SDL_WINDOWEVENT:
      translateWindowEvent(event.window);
      break;
    case SDL_SYSWMEVENT:
      if (system_->windowGone(*event.syswm.msg)) add(WindowEventKind::WindowGone);
      break;
    case SDL_KEYDOWN: {
      if (switchesForm(event.key)) {
        if (system_->switchKeyToggles(event.key)) add(WindowEventKind::ToggleForm);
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

void SdlPlatform::translateWindowEvent(const SDL_WindowEvent& event) {
  // Events of a window already taken down by a change of form say nothing now.
  if (event.windowID != windowId_) return;
  system_->settleFrame();
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      add(WindowEventKind::CloseRequest);
      closeJustReported_ = true;
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // Maximising means the other form; a window that stays is never left maximised.
      if (system_->form() == DisplayForm::Window)
        SDL_RestoreWindow(SDL_GetWindowFromID(event.windowID));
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
      system_->showWholeSurfaceNext();
      add(WindowEventKind::Repaint);
      break;
    default:
      break;
  }
}

std::unique_ptr<Platform> makeSdlPlatform() {
  return std::make_unique<SdlPlatform>();
}

}  // namespace screen
