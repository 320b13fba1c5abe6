// The process-wide barrier on Windows: FlushProcessWriteBuffers, which has every processor
// running a thread of the process flush its writes (Windows Vista and later).
#include "screen/system/fence.h"

#include <windows.h>

namespace screen {

namespace {

// Wine (which runs the Windows program on Linux, and its tests) has given
// FlushProcessWriteBuffers as a call that does nothing (Debian 12's wine 8 does): there the
// barrier cannot be trusted, and both sides of the display lock fence for themselves. Wine is known
// by the function its ntdll adds to Windows' own.
bool runningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

bool enableProcessWideFence() {
  return !runningUnderWine();
}

void processWideFence() {
  FlushProcessWriteBuffers();
}

}  // namespace screen
