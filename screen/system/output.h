// Standard output, for the text the program writes while no screen is open.
#pragma once

#include <string_view>

namespace screen {

// Writes the bytes to standard output exactly as they are, on every system: Windows would
// otherwise turn each line feed into a carriage return and a line feed.
void writeStandardOutput(std::string_view bytes);

}  // namespace screen
