// The SDL platform on SDL's offscreen video driver: what its window events become, and
// the window surface it hands the display code. No display is needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "screen/platform/platform.h"
#include "screen/platform/sdl/sdl_platform.h"
#include "support/environment.h"

namespace {

using screen::WindowEvent;
using screen::WindowEventKind;

// Each test starts the platform on SDL's offscreen driver with a windowed form titled "events". It
// records that window's SDL id for building events, then drains whatever opening queued, so each
// case sees only its own events.
class SdlPlatformTest : public ::testing::Test {
 protected:
  // The variable is set before start() so it is already in place when SDL's video starts.
  void SetUp() override {
    // SDL's own variable names the driver; the platform takes it over its own choice.
    support::setEnvironment("SDL_VIDEODRIVER", "offscreen");
    platform = screen::makeSdlPlatform();
    ASSERT_TRUE(platform->start("events"));
    ASSERT_TRUE(platform->openForm(screen::DisplayForm::Window));
    windowId = findWindow();
    ASSERT_NE(windowId, 0u);
    drain();
  }
  // Unsetting the variable afterwards keeps the offscreen choice from reaching other tests in the
  // process.
  void TearDown() override {
    platform->closeForm();
    platform->stop();
    support::setEnvironment("SDL_VIDEODRIVER", nullptr);
  }

  // Scans window ids 1 to 999 for the one titled "events". A result of 0 means none was found,
  // which is how a test sees that a failed full-screen open left no window.
  static Uint32 findWindow() {
    for (Uint32 id = 1; id < 1000; ++id)
      if (SDL_Window* window = SDL_GetWindowFromID(id))
        if (SDL_GetWindowTitle(window) == std::string("events")) return id;
    return 0;
  }
  // Offers room for capacity events, then shrinks the vector to the count pollEvents reports
  // having written.
  std::vector<WindowEvent> poll(int capacity = 64) {
    std::vector<WindowEvent> events(static_cast<std::size_t>(capacity));
    events.resize(static_cast<std::size_t>(platform->pollEvents(events.data(), capacity)));
    return events;
  }
  // Keeps polling until a poll returns no events.
  void drain() {
    while (!poll().empty()) {
    }
  }
  // An id of 0 aims the event at the fixture's window; a test passes another id to mimic a window
  // that is no longer open.
  SDL_Event windowEvent(SDL_WindowEventID kind, Uint32 id = 0) const {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = id != 0 ? id : windowId;
    event.window.event = static_cast<Uint8>(kind);
    return event;
  }
  // Fills in the scancode from the key as well as the key code.
  static SDL_Event keyDown(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = modifiers;
    return event;
  }
  static SDL_Event quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
  }

  std::unique_ptr<screen::Platform> platform;
  Uint32 windowId = 0;
};

struct EventCase {
  const char* what;
  std::vector<SDL_Event> pushed;
  std::vector<WindowEvent> expected;
};

// Cases run in turn on one platform, and each pushed batch is read by a single poll. SDL's
// close-then-quit pair gives one close request. Alt with either Enter key, and maximising, each
// give a form toggle. Events for an unknown window give nothing.
TEST_F(SdlPlatformTest, WindowEventsBecomeWhatTheDisplayHandles) {
  const WindowEvent close{WindowEventKind::CloseRequest, 0};
  const WindowEvent toggle{WindowEventKind::ToggleForm, 0};
  const WindowEvent repaint{WindowEventKind::Repaint, 0};
  const EventCase cases[] = {
      {"a close request SDL reports twice", {windowEvent(SDL_WINDOWEVENT_CLOSE), quit()}, {close}},
      {"a quit alone", {quit()}, {close}},
      {"two close requests",
       {windowEvent(SDL_WINDOWEVENT_CLOSE), windowEvent(SDL_WINDOWEVENT_CLOSE)},
       {close, close}},
      {"Alt+Enter", {keyDown(SDLK_RETURN, KMOD_LALT)}, {toggle}},
      {"AltGr+keypad Enter", {keyDown(SDLK_KP_ENTER, KMOD_RALT)}, {toggle}},
      {"Enter alone is a key", {keyDown(SDLK_RETURN)}, {{WindowEventKind::Key, 13}}},
      {"maximise", {windowEvent(SDL_WINDOWEVENT_MAXIMIZED)}, {toggle}},
      {"activation",
       {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
       {{WindowEventKind::Deactivated, 0}, {WindowEventKind::Activated, 0}}},
      {"repaint requests",
       {windowEvent(SDL_WINDOWEVENT_EXPOSED), windowEvent(SDL_WINDOWEVENT_RESTORED),
        windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)},
       {repaint, repaint, repaint}},
      {"events of a window gone with the last form",
       {windowEvent(SDL_WINDOWEVENT_CLOSE, windowId + 100),
        windowEvent(SDL_WINDOWEVENT_FOCUS_LOST, windowId + 100)},
       {}},
  };
  for (const EventCase& c : cases) {
    for (SDL_Event event : c.pushed) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    const std::vector<WindowEvent> got = poll();
    // ASSERT on the count stops at the first mismatched case, so the loop below never indexes past
    // the expected events.
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.expected[i].kind) << c.what << ", event " << i;
      EXPECT_EQ(got[i].keyCode, c.expected[i].keyCode) << c.what << ", event " << i;
    }
  }
}

// Events beyond the room given wait for the next poll; none is lost.
TEST_F(SdlPlatformTest, EventsBeyondCapacityWaitForTheNextPoll) {
  for (int i = 0; i < 3; ++i) {
    SDL_Event event = keyDown(SDLK_ESCAPE);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  // Three Escape presses with room for two: the first poll fills both slots, and the third press
  // waits for the next poll.
  EXPECT_EQ(poll(2).size(), 2u);
  const std::vector<WindowEvent> rest = poll(2);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].keyCode, 27);
}

TEST_F(SdlPlatformTest, WindowSurfaceHoldsThePictureAndFollowsTheForm) {
  screen::Surface surface = platform->surface();
  ASSERT_NE(surface.pixels, nullptr);
  EXPECT_EQ(surface.format, screen::PixelFormat::Xrgb8888);  // the driver's framebuffer
  EXPECT_GE(surface.pitchBytes, 800 * 4);
  EXPECT_EQ(surface.place, screen::PicturePlace{});
  // Cleared to black when the form opened.
  for (int x = 0; x < 800; x += 99) EXPECT_EQ(surface.pixels[x * 4 + 599 * surface.pitchBytes], 0);
  platform->present(0, 599);

  // The driver offers no 800-wide mode: full screen fails and leaves no window behind.
  EXPECT_FALSE(platform->openForm(screen::DisplayForm::FullScreen));
  // After the failed full-screen open no form is open: the surface has no pixels, and no window
  // titled "events" remains.
  EXPECT_EQ(platform->surface().pixels, nullptr);
  EXPECT_EQ(findWindow(), 0u);

  // A windowed form still opens after the failure, and its surface has pixels again.
  ASSERT_TRUE(platform->openForm(screen::DisplayForm::Window));
  EXPECT_NE(platform->surface().pixels, nullptr);
}

}  // namespace
