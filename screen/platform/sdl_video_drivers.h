// Which of SDL's video drivers the program lets SDL start: only those that show a picture
// to a person, and never one that would crash as it starts.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace screen {

// The drivers SDL may try, in order, out of `candidates`. When `named` (the person named
// them in SDL's own variable, SDL_VIDEODRIVER) every one named stays, as asked; otherwise
// (SDL's own list) only those that reach a screen: SDL's drawing into memory and its bare
// input driver go. Either way Wayland's goes when `waylandUsable` says it cannot start,
// which is asked only when Wayland's is among them. Names compare as SDL compares them,
// whatever their case. Empty when none is left.
std::vector<std::string> usableVideoDrivers(const std::vector<std::string>& candidates, bool named,
                                            const std::function<bool()>& waylandUsable);

// The list above for this process, comma-separated as SDL reads it: from SDL_VIDEODRIVER
// when it is set, else from SDL's drivers.
std::string screenDrivers();

}  // namespace screen
