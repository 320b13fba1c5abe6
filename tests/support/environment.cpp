#include "support/environment.h"

#include <cstdlib>

namespace support {

void setEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  // The runtime's copy and the system's (GetEnvironmentVariable, which SDL reads) alike;
  // an empty value removes the variable.
  _putenv_s(name, value != nullptr ? value : "");
#else
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

}  // namespace support
