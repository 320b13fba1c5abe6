// The browser page's own thread: the only one that may touch the page (its canvas, its keys,
// its sound, its full screen). The program runs on a worker beside it, and hands the page's
// thread its work to run from a timer there.
#pragma once

namespace screen {

// Calls tick(context) on the page's thread from a timer, every periodMs milliseconds (the
// first time one period from now), until it returns false. Returns at once.
// From a timer rather than from a call the worker hands over: the page's event handlers set
// up during such a call would run on the worker that handed it, where no key would reach.
void runOnPageTimer(bool (*tick)(void* context), void* context, double periodMs);

// Whether the calling thread is the page's own.
bool onPageThread();

}  // namespace screen
