// A random source that gives back scripted numbers, for exact tests, and
// records the range of every draw.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/random_source.h"

namespace besedka::test_support {

class ScriptedRandom : public RandomSource {
 public:
  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<int> draws) : draws_(draws) {}

  // Queues the results of the next draws, in order.
  void Push(std::initializer_list<int> draws) {
    draws_.insert(draws_.end(), draws);
  }

  void Reseed() override { ++reseeds_; }

  // The next scripted number; 0 when none is left. A scripted number outside
  // 0..n-1 is a fault of the test and throws.
  int Draw(int n) override {
    ++draws_made_;
    ranges_.push_back(n);
    if (draws_.empty()) return 0;
    int value = draws_.front();
    draws_.pop_front();
    if (n <= 0) {
      if (value != 0) throw std::logic_error("scripted draw from an empty range");
      return 0;
    }
    if (value < 0 || value >= n) {
      throw std::logic_error("scripted draw " + std::to_string(value) +
                             " outside 0.." + std::to_string(n - 1));
    }
    return value;
  }

  int reseeds() const { return reseeds_; }
  int draws_made() const { return draws_made_; }
  bool exhausted() const { return draws_.empty(); }
  // n of every draw, in order.
  const std::vector<int>& ranges() const { return ranges_; }

 private:
  std::deque<int> draws_;
  std::vector<int> ranges_;
  int reseeds_ = 0;
  int draws_made_ = 0;
};

}  // namespace besedka::test_support
