// Linux's figures: MemAvailable, and no more than what the process's control group leaves.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "screen/system/memory.h"

namespace screen {
namespace {

// The value of the first line of `file` that starts with `key`, read as a number; 0 when
// there is none. "max" reads as no limit.
std::uint64_t readValue(const char* file, const std::string& key = "") {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, key.size(), key) != 0) continue;
    const std::string value = line.substr(key.size());
    if (value.find("max") != std::string::npos) return UINT64_MAX;
    return std::strtoull(value.c_str(), nullptr, 10);
  }
  return 0;
}

}  // namespace

std::uint64_t availableMemory() {
  std::uint64_t available = readValue("/proc/meminfo", "MemAvailable:") * 1024;
  if (available == 0) {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
      available = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  }
  // The process's control group ("0::/path" in the unified hierarchy) may have a limit.
  const std::string group = [] {
    std::ifstream in("/proc/self/cgroup");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("0::", 0) == 0) return "/sys/fs/cgroup" + line.substr(3);
    return std::string();
  }();
  if (!group.empty()) {
    const std::uint64_t limit = readValue((group + "/memory.max").c_str());
    const std::uint64_t used = readValue((group + "/memory.current").c_str());
    if (limit != 0 && limit != UINT64_MAX)
      available = std::min(available, limit > used ? limit - used : 0);
  }
  return available;
}

}  // namespace screen
