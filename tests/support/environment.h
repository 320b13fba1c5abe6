// The process's environment, as the libraries under test read it.
#pragma once

namespace support {

// Sets the variable to the value; nullptr removes it.
void setEnvironment(const char* name, const char* value);

}  // namespace support
