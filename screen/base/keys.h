// The key vocabulary: what a key press is from the moment the window system's event is
// translated until the line editor or the lister acts on it. Nothing lies below this
// header; the key translation, the key queue and the line editor all speak it.
#pragma once

#include <cstdint>

namespace screen {

// A key code: 1-255 a code page 437 character, b * 256 + 255 an extended key whose
// second character is b. 0 is never a key: it stands for "no key".
using KeyCode = std::int32_t;
constexpr KeyCode NoKey = 0;

constexpr KeyCode extendedKey(int secondCharacter) {
  return secondCharacter * 256 + 255;
}

// Characters the line editor acts on.
constexpr KeyCode KeyBackspace = 8;
constexpr KeyCode KeyTab = 9;
constexpr KeyCode KeyLineFeed = 10;
constexpr KeyCode KeyEnter = 13;
constexpr KeyCode KeyEscape = 27;
constexpr KeyCode KeySpace = 32;

// Extended keys the line editor acts on, and the window's close request.
constexpr KeyCode KeyUp = extendedKey(0x48);
constexpr KeyCode KeyDown = extendedKey(0x50);
constexpr KeyCode KeyLeft = extendedKey(0x4B);
constexpr KeyCode KeyRight = extendedKey(0x4D);
constexpr KeyCode KeyHome = extendedKey(0x47);
constexpr KeyCode KeyEnd = extendedKey(0x4F);
constexpr KeyCode KeyDelete = extendedKey(0x53);
constexpr KeyCode KeyClose = extendedKey(0x6B);

}  // namespace screen
