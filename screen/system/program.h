// The running program as the system sees it: its file, its display thread's priority, and
// the requests from outside that end it (signals on Linux, console events on Windows).
#pragma once

#include <string>
#include <string_view>

namespace screen {

// The full path of the program's own file; empty when the system does not tell it.
std::string programPath();
// The characters that end a directory in a path of this system: '/' on Linux, and '\' as
// well as '/' on Windows.
std::string_view pathSeparators();

// Gives the calling thread a somewhat raised priority, where the program may; where it may
// not, the thread keeps the normal one.
void raiseThreadPriority();

// An ending: what asks the program to end from outside it, as a nonzero number of the
// system's. On Linux the signals SIGINT, SIGTERM and SIGHUP (Ctrl+C in the terminal, kill,
// the terminal closing); on Windows the console's Ctrl+C, Ctrl+Break and closing.
using EndingHandler = void (*)(int ending);
// Has onEnding called for each ending from now on. On Linux it runs as a signal handler,
// on the thread the signal interrupts; on Windows on a thread of the system's own, which
// waits there until the program ends by endBy, since the system ends the process as soon
// as the handler returns from a console's closing.
void catchEndings(EndingHandler onEnding);
// Keeps endings from interrupting the calling thread and any thread it starts later.
void keepEndingsOffThisThread();
// Ends the process at once as the ending would have if the program had not caught it, so
// that whoever started it sees the cause: on Linux killed by that signal (a shell shows
// 128 + its number); on Windows with the status of a console program ended by Ctrl+C.
[[noreturn]] void endBy(int ending);

// Ends the process with the status, the program's exit actions run. In the browser the page
// stays, and says that the program has ended.
[[noreturn]] void endProcess(int status);

}  // namespace screen
