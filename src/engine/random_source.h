// The one source of randomness of the dialogue: reseeded from the clock,
// drawing uniform integers. Tests inject a scripted one.
#pragma once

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

// The production source: a generator reseeded from the system clock.
std::unique_ptr<RandomSource> MakeClockRandomSource();

}  // namespace besedka
