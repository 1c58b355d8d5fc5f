// The cores of the process's affinity, on Windows.
#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

#include "knowledge/ordered_work.h"

namespace besedka::knowledge {

std::size_t UsableCores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    return std::bitset<sizeof(DWORD_PTR) * 8>(process).count();
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace besedka::knowledge
