// Keyboard and timer: taking keys from the open display's key queue, editing a typed line
// with echo, and the monotonic clock.
#pragma once

#include <string_view>

#include "screen/base/keys.h"
#include "screen/text.h"

namespace screen {

// A key as the lister reads it: "" for no key, one character, or the character 255 and
// an extended key's second one.
using KeyText = Text;

// Takes the oldest key from the queue; "" when none waits or no display is open. Never
// waits for one.
KeyText pollKey();
bool keyWaiting();
// Sleeps until a key is queued: at once when one is, however long it takes otherwise. With
// no display open, when no key can come, it sleeps a second.
void waitForKey();

// Edits one line with echo at the cursor and returns it without its ending key; the
// empty text when no memory for the line can be had or no display is open.
Text readLine(std::string_view prompt, bool questionMark, bool newLineAfter);

// Seconds from a fixed origin, from a monotonic clock chosen at the first call.
double timerSeconds();

}  // namespace screen
