#pragma once
// How much memory the program may still take.

#include <cstdint>

namespace screen {

// The bytes this process can be given now without the system taking them from another
// program (swapping it out or ending it): what the machine has free or would reclaim at
// once (file cache, reclaimable kernel caches), and no more than what is left under every
// memory limit the process runs under (a container's control group, say), that group's own
// reclaimable cache counted as available too.
std::uint64_t availableMemory();

}  // namespace screen
