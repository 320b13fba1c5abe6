// The process-wide barrier on Linux: the kernel's expedited private membarrier, which
// interrupts each running thread of the process (since Linux 4.14).
#include "screen/system/fence.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace screen {

bool enableProcessWideFence() {
  return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

void processWideFence() {
  syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

}  // namespace screen
