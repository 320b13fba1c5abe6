// Where the desktop's guardian (x11_guardian.h) takes over: the first call in main of every
// program that may switch the display's mode (the program, and key_echo among the tests).
// Nothing of SDL or X11 here, so that main sees only this call.
#pragma once

namespace screen {

// When this process is a guardian the program started for itself, guards the desktop
// and ends the process here, without returning. It is one when its command line is the
// guardian's ("<program> --desktop-guardian DISPLAY SOCKET") and its descriptor 3 is the
// socket that command line names: a local stream socket, the one the program handed over.
// Otherwise it returns at once and the program runs as usual: the same words typed by a
// person, without that socket, are a command line like any other, left unread. Where the
// display's mode is never switched (Windows, the browser) it always returns.
void guardDesktopWhenAsked(int argc, char* argv[]);

}  // namespace screen
