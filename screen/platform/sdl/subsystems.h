// SDL keeps the count of each subsystem's users without a lock of its own. Video starts
// and stops on the display thread while audio starts and stops on the beeper's thread, so
// both take this lock around SDL_InitSubSystem and SDL_QuitSubSystem.
#pragma once

#include <SDL.h>

#include <mutex>

namespace screen {

inline std::mutex& sdlSubsystemLock() {
  static std::mutex lock;
  return lock;
}

// Stops a subsystem the caller started, and SDL as a whole once no subsystem is left:
// SDL_Quit frees what SDL keeps for the whole process (its hints, its D-Bus connection),
// which would otherwise still be held when the process ends. Whichever of video and audio
// stops last ends SDL; a later start begins it afresh.
inline void quitSdlSubsystem(Uint32 subsystem) {
  const std::lock_guard subsystems(sdlSubsystemLock());
  SDL_QuitSubSystem(subsystem);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace screen
