// The threads a teaching run uses.
#include "knowledge/ordered_work.h"

#include <atomic>

namespace besedka::knowledge {
namespace {

std::atomic<std::size_t> threads_set{0};

}  // namespace

std::size_t TeachingThreads() {
  const std::size_t set = threads_set.load(std::memory_order_relaxed);
  return set != 0 ? set : UsableCores();
}

void SetTeachingThreads(std::size_t threads) {
  threads_set.store(threads, std::memory_order_relaxed);
}

}  // namespace besedka::knowledge
