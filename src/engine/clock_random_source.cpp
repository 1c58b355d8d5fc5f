// The production random source: a SplitMix64 generator reseeded from the
// time of day, in nanoseconds, at every Reseed. Every turn reseeds, so the
// seeding must be cheap: SplitMix64 takes its seed as its whole state, where
// a Mersenne Twister would fill and stir 624 words first.
#include <chrono>
#include <cstdint>
#include <random>
#include <utility>

#include "engine/random_source.h"

namespace besedka {
namespace {

// Steele, Lea and Flood's generator, as a uniform random bit generator.
struct SplitMix64 {
  using result_type = std::uint64_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return ~result_type{0}; }
  result_type operator()() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  std::uint64_t state = 0;
};

class ClockRandomSource : public RandomSource {
 public:
  explicit ClockRandomSource(NanosecondClock clock) : clock_(std::move(clock)) { Reseed(); }

  // Reseeds within one step of the clock give the same numbers again, as the
  // idle threshold's repeated reseeding expects.
  void Reseed() override { generator_.state = clock_(); }

  int Draw(int n) override {
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(generator_);
  }

 private:
  NanosecondClock clock_;
  SplitMix64 generator_;
};

}  // namespace

std::uint64_t SystemNanoseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

std::unique_ptr<RandomSource> MakeClockRandomSource(NanosecondClock clock) {
  return std::make_unique<ClockRandomSource>(std::move(clock));
}

}  // namespace besedka
