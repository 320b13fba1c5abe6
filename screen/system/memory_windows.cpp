// Windows' figures: the physical memory free or on the standby list (what Windows gives a
// program without taking it from another), and no more than what is left under the job
// object's limits when the process runs in a job that sets one.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>

#include "screen/system/memory.h"

namespace screen {

std::uint64_t availableMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  std::uint64_t available = GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;

  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
  if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job,
                                nullptr)) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    const std::uint64_t used =
        GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)
            ? counters.PrivateUsage
            : 0;
    const auto leftUnder = [used](std::uint64_t limit) { return limit > used ? limit - used : 0; };
    // The job's limit counts its other processes too; what this one may take is at most
    // what the limit leaves beside its own use.
    if (job.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY)
      available = std::min<std::uint64_t>(available, leftUnder(job.ProcessMemoryLimit));
    if (job.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_JOB_MEMORY)
      available = std::min<std::uint64_t>(available, leftUnder(job.JobMemoryLimit));
  }
  return available;
}

}  // namespace screen
