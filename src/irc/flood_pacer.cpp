// A burst of lines, then one per interval.
#include "irc/flood_pacer.h"

#include <algorithm>

namespace besedka::irc {

FloodPacer::FloodPacer(int burst, Duration interval)
    : burst_(std::max(burst, 1)), interval_(interval) {}

void FloodPacer::Push(std::string line) {
  waiting_bytes_ += line.size();
  waiting_.push_back(std::move(line));
}

std::vector<std::string> FloodPacer::TakeDue(TimePoint now) {
  std::vector<std::string> due;
  while (!waiting_.empty()) {
    const TimePoint from = busy_until_ ? std::max(*busy_until_, now) : now;
    if (from - now > interval_ * (burst_ - 1)) break;
    busy_until_ = from + interval_;
    waiting_bytes_ -= waiting_.front().size();
    due.push_back(std::move(waiting_.front()));
    waiting_.pop_front();
  }
  return due;
}

std::optional<FloodPacer::TimePoint> FloodPacer::NextDue() const {
  if (waiting_.empty()) return std::nullopt;
  if (!busy_until_) return TimePoint::min();
  // The first line may go once busy_until_ is no more than burst-1
  // intervals ahead.
  return *busy_until_ - interval_ * (burst_ - 1);
}

void FloodPacer::Restart() { busy_until_.reset(); }

}  // namespace besedka::irc
