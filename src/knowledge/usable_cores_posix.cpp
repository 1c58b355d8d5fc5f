// The cores of the process's affinity, on Linux.
#include <sched.h>

#include <algorithm>
#include <thread>

#include "knowledge/ordered_work.h"

namespace besedka::knowledge {

std::size_t UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
    const int count = CPU_COUNT(&cores);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace besedka::knowledge
