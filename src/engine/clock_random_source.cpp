// The production random source: a Mersenne Twister reseeded from the time of
// day, in nanoseconds, at every Reseed.
#include <chrono>
#include <cstdint>
#include <random>

#include "engine/random_source.h"

namespace besedka {
namespace {

class ClockRandomSource : public RandomSource {
 public:
  ClockRandomSource() { Reseed(); }

  // Reseeds within one step of the clock give the same numbers again, as the
  // idle threshold's repeated reseeding expects.
  void Reseed() override {
    const auto nanoseconds = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::system_clock::now().time_since_epoch())
            .count());
    generator_.seed(static_cast<std::mt19937::result_type>(nanoseconds ^ (nanoseconds >> 32)));
  }

  int Draw(int n) override {
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(generator_);
  }

 private:
  std::mt19937 generator_;
};

}  // namespace

std::unique_ptr<RandomSource> MakeClockRandomSource() {
  return std::make_unique<ClockRandomSource>();
}

}  // namespace besedka
