// The memory figures as Linux gives them: small trees laid out as /proc and /sys/fs/cgroup
// are, for a desktop, containers with and without limits in both control-group layouts,
// and machines where files are missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/system/memory.h"
#include "screen/system/memory_linux.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::uint64_t GiB = 1024 * MiB;

// A directory of its own under the temporary directory, removed with everything in it.
class FakeRoot {
 public:
  FakeRoot() {
    static int count = 0;
    path_ = fs::temp_directory_path() /
            ("memory_test." + std::to_string(getpid()) + "." + std::to_string(++count));
    fs::create_directories(path_);
  }
  ~FakeRoot() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  FakeRoot(const FakeRoot&) = delete;
  FakeRoot& operator=(const FakeRoot&) = delete;

  void write(const std::string& file, const std::string& text) const {
    const fs::path path = path_ / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string bytes(std::uint64_t n) {
  return std::to_string(n) + "\n";
}

// A desktop's /proc/meminfo: 8 GiB available, little of it free (the rest is cache).
const std::string DesktopMeminfo =
    "MemTotal:       16318480 kB\n"
    "MemFree:          524288 kB\n"
    "MemAvailable:    8388608 kB\n"
    "Buffers:          131072 kB\n"
    "Cached:          7340032 kB\n";

struct MemoryCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path under the root, text
  std::optional<std::uint64_t> expected;
};

const MemoryCase MemoryCases[] = {
    {"DesktopWithoutLimit",
     {{"proc/meminfo", DesktopMeminfo},
      {"proc/self/cgroup", "0::/user.slice/user-1000.slice/session-2.scope\n"},
      {"sys/fs/cgroup/user.slice/memory.max", "max\n"},
      {"sys/fs/cgroup/user.slice/memory.current", bytes(3 * GiB)}},
     8 * GiB},
    // The container's cache fills its limit: all of it would be reclaimed for the table.
    {"ContainerFullOfPageCache",
     {{"proc/meminfo", DesktopMeminfo},
      {"proc/self/cgroup", "0::/box\n"},
      {"sys/fs/cgroup/box/memory.max", bytes(512 * MiB)},
      {"sys/fs/cgroup/box/memory.current", bytes(512 * MiB)},
      {"sys/fs/cgroup/box/memory.stat",
       "anon 20971520\nfile 513802240\nactive_file 104857600\ninactive_file 314572800\n"
       "slab_reclaimable 10485760\nslab_unreclaimable 1048576\n"}},
     (512 - 512 + 100 + 300 + 10) * MiB},
    {"ContainerOverItsLimitWithNothingToReclaim",
     {{"proc/meminfo", DesktopMeminfo},
      {"proc/self/cgroup", "0::/box\n"},
      {"sys/fs/cgroup/box/memory.max", bytes(256 * MiB)},
      {"sys/fs/cgroup/box/memory.current", bytes(260 * MiB)},
      {"sys/fs/cgroup/box/memory.stat", "anon 272629760\ninactive_file 0\nactive_file 0\n"}},
     0},
    // A limit on the group above binds the process's own group, which has none.
    {"NestedLimitAbove",
     {{"proc/meminfo", DesktopMeminfo},
      {"proc/self/cgroup", "0::/jobs/build\n"},
      {"sys/fs/cgroup/jobs/memory.max", bytes(1 * GiB)},
      {"sys/fs/cgroup/jobs/memory.current", bytes(900 * MiB)},
      {"sys/fs/cgroup/jobs/build/memory.max", "max\n"},
      {"sys/fs/cgroup/jobs/build/memory.current", bytes(100 * MiB)}},
     124 * MiB},
    // A container's own view (its own namespace): its group is the top of the mount.
    {"ContainerSeenFromInside",
     {{"proc/meminfo", DesktopMeminfo},
      {"proc/self/cgroup", "0::/\n"},
      {"sys/fs/cgroup/memory.max", bytes(2 * GiB)},
      {"sys/fs/cgroup/memory.current", bytes(1 * GiB)}},
     1 * GiB},
    // The machine's figure wins when it is the smaller.
    {"MachineTighterThanTheLimit",
     {{"proc/meminfo", "MemFree: 102400 kB\nMemAvailable: 204800 kB\n"},
      {"proc/self/cgroup", "0::/box\n"},
      {"sys/fs/cgroup/box/memory.max", bytes(4 * GiB)},
      {"sys/fs/cgroup/box/memory.current", bytes(0)}},
     200 * MiB},
    // The older layout: the memory hierarchy's line among the others, its hierarchical
    // (total_) cache counted, the group's own lines not counted twice.
    {"OlderLayoutWithCache",
     {{"proc/meminfo", DesktopMeminfo},
      {"proc/self/cgroup",
       "12:pids:/docker/abc\n5:cpu,cpuacct:/docker/abc\n4:memory:/docker/abc\n"
       "1:name=systemd:/docker/abc\n0::/system.slice/docker.service\n"},
      {"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", bytes(1 * GiB)},
      {"sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", bytes(1 * GiB)},
      {"sys/fs/cgroup/memory/docker/abc/memory.stat",
       "cache 838860800\ninactive_file 1\nactive_file 1\ntotal_cache 838860800\n"
       "total_inactive_file 629145600\ntotal_active_file 209715200\n"},
      {"sys/fs/cgroup/memory/memory.limit_in_bytes", bytes(9223372036854771712u)}},
     800 * MiB},
    {"OlderLayoutNoLimit",
     {{"proc/meminfo", DesktopMeminfo},
      {"proc/self/cgroup", "4:memory:/user.slice\n"},
      {"sys/fs/cgroup/memory/user.slice/memory.limit_in_bytes", bytes(9223372036854771712u)},
      {"sys/fs/cgroup/memory/user.slice/memory.usage_in_bytes", bytes(6 * GiB)}},
     8 * GiB},
    // Inside a container of the older layout the host's path is not there: the mount's
    // top is the container's group.
    {"OlderLayoutSeenFromInside",
     {{"proc/meminfo", DesktopMeminfo},
      {"proc/self/cgroup", "4:memory:/docker/abc\n"},
      {"sys/fs/cgroup/memory/memory.limit_in_bytes", bytes(300 * MiB)},
      {"sys/fs/cgroup/memory/memory.usage_in_bytes", bytes(100 * MiB)}},
     200 * MiB},
    // A kernel older than 3.14 has no MemAvailable: free memory, buffers and cache.
    {"KernelWithoutMemAvailable",
     {{"proc/meminfo",
       "MemTotal: 4194304 kB\nMemFree: 1048576 kB\nBuffers: 1024 kB\n"
       "Cached: 1047552 kB\nSwapCached: 0 kB\n"}},
     2 * GiB},
    // A limit with no usage or stat file beside it still limits.
    {"LimitWithoutUsage",
     {{"proc/self/cgroup", "0::/box\n"}, {"sys/fs/cgroup/box/memory.max", bytes(64 * MiB)}},
     64 * MiB},
    {"NothingToRead", {}, std::nullopt},
    {"NoControlGroupFiles",
     {{"proc/meminfo", DesktopMeminfo}, {"proc/self/cgroup", "0::/gone\n"}},
     8 * GiB},
};

class AvailableMemoryUnder : public testing::TestWithParam<MemoryCase> {};

TEST_P(AvailableMemoryUnder, CountsReclaimableMemoryUnderEveryLimit) {
  const FakeRoot root;
  for (const auto& [file, text] : GetParam().files) root.write(file, text);
  EXPECT_EQ(screen::availableMemoryUnder(root.path()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Trees, AvailableMemoryUnder, testing::ValuesIn(MemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
