#include <windows.h>

#include <cstdlib>
#include <vector>

#include "screen/system/program.h"

namespace screen {
namespace {

// The status Windows gives a console program that Ctrl+C ended.
constexpr UINT InterruptedStatus = 0xC000013A;

EndingHandler endingHandler = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  endingHandler(static_cast<int>(event) + 1);
  // The program ends by endBy, from the display thread once the window is down; returning
  // would let the system end it first after a console's closing.
  for (;;) Sleep(INFINITE);
}

}  // namespace

std::string programPath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) {
      const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(length),
                                            nullptr, 0, nullptr, nullptr);
      std::string utf8(static_cast<std::size_t>(bytes), '\0');
      WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(length), utf8.data(), bytes,
                          nullptr, nullptr);
      return utf8;
    }
    // Cut short: the path is longer than the buffer.
    path.resize(path.size() * 2);
  }
}

std::string_view pathSeparators() {
  return "\\/";
}

void raiseThreadPriority() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
}

void catchEndings(EndingHandler onEnding) {
  endingHandler = onEnding;
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

// Console events come on a thread of the system's own, never interrupting another.
void keepEndingsOffThisThread() {}

[[noreturn]] void endBy(int) {
  ExitProcess(InterruptedStatus);
}

[[noreturn]] void endProcess(int status) {
  std::exit(status);
}

}  // namespace screen
