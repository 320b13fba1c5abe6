#pragma once
// The Linux reading behind availableMemory, from any directory laid out as the root is.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace screen {

// availableMemory as read from root/proc/meminfo, root/proc/self/cgroup and the control
// groups under root/sys/fs/cgroup (the unified layout, and the older one's memory
// hierarchy in root/sys/fs/cgroup/memory). Empty when none of them tells anything.
std::optional<std::uint64_t> availableMemoryUnder(const std::filesystem::path& root);

}  // namespace screen
