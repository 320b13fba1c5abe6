#include "screen/system/memory_linux.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "screen/system/memory.h"

namespace screen {

namespace {

namespace fs = std::filesystem;

// The files of one control group in each layout, and the lines of its memory.stat that
// count memory the kernel reclaims when the group reaches its limit: the file cache and,
// in the unified layout, reclaimable kernel caches. The older layout's total_* lines
// include the groups below, as its usage does.
struct GroupFiles {
  const char* limit;
  const char* usage;
  std::array<std::string_view, 3> reclaimable;
};
constexpr GroupFiles UnifiedGroup{
    "memory.max", "memory.current", {"inactive_file", "active_file", "slab_reclaimable"}};
constexpr GroupFiles OlderGroup{
    "memory.limit_in_bytes", "memory.usage_in_bytes", {"total_inactive_file", "total_active_file"}};

// The older layout writes "no limit" as the largest page count the kernel keeps, in bytes
// (9223372036854771712 with 4 KiB pages): anything from an exbibyte up is no limit.
constexpr std::uint64_t NoLimit = std::uint64_t{1} << 60;

// The number a file starts with; empty when the file is missing or starts with none
// ("max", the unified layout's "no limit").
std::optional<std::uint64_t> readNumber(const fs::path& file) {
  std::ifstream in(file);
  std::uint64_t value = 0;
  if (in >> value) return value;
  return std::nullopt;
}

// The value of the line `name value` of a file of such lines (memory.stat, and
// /proc/meminfo, whose names end with ':'); empty when there is no such line.
std::optional<std::uint64_t> readField(const fs::path& file, std::string_view name) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string key;
    std::uint64_t value = 0;
    if (fields >> key >> value && key == name) return value;
  }
  return std::nullopt;
}

// What the machine can give: the kernel's own estimate, which counts reclaimable cache;
// kernels older than 3.14 have none, and there free memory, buffers and cache stand in.
std::optional<std::uint64_t> machineAvailable(const fs::path& meminfo) {
  if (const auto available = readField(meminfo, "MemAvailable:")) return *available * 1024;
  const auto free = readField(meminfo, "MemFree:");
  if (!free) return std::nullopt;
  return (*free + readField(meminfo, "Buffers:").value_or(0) +
          readField(meminfo, "Cached:").value_or(0)) *
         1024;
}

// Lowers `figure` to `bound` where a bound is known; an unknown figure takes the bound.
void lowerTo(std::optional<std::uint64_t>& figure, std::optional<std::uint64_t> bound) {
  if (bound) figure = std::min(figure.value_or(*bound), *bound);
}

// What is left under one group's limit, its reclaimable memory counted as free; empty
// when the group has no limit (or is not there to read).
std::optional<std::uint64_t> roomInGroup(const fs::path& group, const GroupFiles& files) {
  const auto limit = readNumber(group / files.limit);
  if (!limit || *limit >= NoLimit) return std::nullopt;
  const std::uint64_t usage = readNumber(group / files.usage).value_or(0);
  std::uint64_t reclaimable = 0;
  for (const std::string_view name : files.reclaimable)
    if (!name.empty()) reclaimable += readField(group / "memory.stat", name).value_or(0);
  const std::uint64_t held = usage - std::min(usage, reclaimable);
  return *limit > held ? *limit - held : 0;
}

// The least room under the limits of a group and of every group above it up to the
// hierarchy's mount: a parent's limit binds its children too. Inside a container the
// mount shows the container's own group at its top, and the path the kernel gives for
// the process (its place on the host) is not there: levels that are missing read as no
// limit, and the mount's top is always read.
std::optional<std::uint64_t> roomUnder(const fs::path& mount, std::string_view groupPath,
                                       const GroupFiles& files) {
  fs::path group = fs::path(groupPath).lexically_normal().relative_path();
  if (!group.empty() && *group.begin() == "..") group.clear();  // outside this mount's view
  std::optional<std::uint64_t> room;
  for (;;) {
    lowerTo(room, roomInGroup(mount / group, files));
    if (group.empty()) return room;
    group = group.parent_path();
  }
}

// True when `controllers`, a comma-separated list from /proc/self/cgroup, names memory.
bool namesMemory(std::string_view controllers) {
  return ("," + std::string(controllers) + ",").find(",memory,") != std::string::npos;
}

}  // namespace

std::optional<std::uint64_t> availableMemoryUnder(const fs::path& root) {
  std::optional<std::uint64_t> available = machineAvailable(root / "proc/meminfo");
  // Each line is "id:controllers:path": "0::/path" for the unified layout, "4:memory:/path"
  // for the older layout's memory hierarchy. A machine may have both.
  std::ifstream in(root / "proc/self/cgroup");
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string_view controllers =
        std::string_view(line).substr(first + 1, second - first - 1);
    const std::string_view path = std::string_view(line).substr(second + 1);
    if (controllers.empty())
      lowerTo(available, roomUnder(root / "sys/fs/cgroup", path, UnifiedGroup));
    else if (namesMemory(controllers))
      lowerTo(available, roomUnder(root / "sys/fs/cgroup/memory", path, OlderGroup));
  }
  return available;
}

std::uint64_t availableMemory() {
  if (const auto available = availableMemoryUnder("/")) return *available;
  // No /proc to read: the free memory and buffers the kernel reports directly.
  struct sysinfo info = {};
  if (sysinfo(&info) != 0) return 0;
  return (std::uint64_t{info.freeram} + info.bufferram) * info.mem_unit;
}

}  // namespace screen
