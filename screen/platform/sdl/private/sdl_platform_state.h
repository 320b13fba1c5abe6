// The SDL platform's one object, private to sdl_platform.cpp: what every target does alike
// (starting and stopping SDL, events and their translation, the beep), and the window
// system picked once SDL's video has started (window_system.h), which owns the window, its
// forms and their picture.
//
// Everything but the beep runs on the display thread: SDL is started, its window built,
// drawn and polled there and nowhere else.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "screen/platform/platform.h"
#include "screen/platform/sdl/beep.h"
#include "screen/platform/sdl/keys.h"
#include "screen/platform/sdl/window_system.h"

namespace screen {

class SdlPlatform final : public Platform, private WindowHost {
 public:
  bool start(const std::string& title) override;
  bool openForm(DisplayForm form) override;
  void closeForm() override;
  DisplayForm form() const override;
  void stop() override;
  Surface surface() override;
  void present(int firstLine, int lastLine) override;
  int pollEvents(WindowEvent* events, int capacity) override;
  bool waitForEvent(int timeoutMs) override;
  void wake() override;
  void showLineInput(const LineInput& input) override;
  void beep() override { beeper_.beep(); }

 private:
  // WindowHost: readies the window of a form just opened for the user (the pointer, the
  // keyboard's focus and text input); forgets the window of a form gone.
  void formOpened(SDL_Window* window) override;
  void formClosed() override;

  // SDL's events into the display's.
  void translate(const SDL_Event& event);
  void translateWindowEvent(const SDL_WindowEvent& event);
  void add(WindowEventKind kind, KeyCode code = 0) { pending_.push_back(WindowEvent{kind, code}); }

  SdlBeeper beeper_;
  SdlKeyTranslator keys_;
  bool videoStarted_ = false;
  bool saverWasEnabled_ = true;
  SDL_Cursor* arrow_ = nullptr;

  // The window system of the driver SDL started: from start() on, and kept after stop()
  // until the platform goes, as what it holds was.
  std::unique_ptr<WindowSystem> system_;
  // The window of the form on screen, whose events are the program's; 0 while none is.
  Uint32 windowId_ = 0;

  // Translated events not yet handed out: one SDL event may give several.
  std::vector<WindowEvent> pending_;
  std::size_t pendingTaken_ = 0;
  // SDL may report one close request twice, as a window close and then as a quit.
  bool closeJustReported_ = false;

  // Whether wake, which comes from other threads, may push its event: from the start of
  // SDL's video to its stop.
  std::mutex wakeMutex_;
  bool wakeable_ = false;
  // Whether SDL sleeps on the window system until an event comes (waitForEvent).
  bool waitsForEvents_ = false;
};

}  // namespace screen
