// The one source of randomness of the dialogue: reseeded from the clock,
// drawing uniform integers. Tests inject a scripted one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace besedka {

class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // Reseeds the generator from the clock.
  virtual void Reseed() = 0;

  // A uniform integer in 0..n-1; 0 when n is 0 or less.
  virtual int Draw(int n) = 0;
};

// The time of day in nanoseconds since the epoch, as the reseeds read it.
using NanosecondClock = std::function<std::uint64_t()>;

// The system clock's time of day.
std::uint64_t SystemNanoseconds();

// The production source: a generator reseeded from the clock (the system
// clock unless one is given). Reseeds at the same reading of the clock give
// the same draws again.
std::unique_ptr<RandomSource> MakeClockRandomSource(NanosecondClock clock = SystemNanoseconds);

}  // namespace besedka
