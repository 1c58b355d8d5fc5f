// The pace of the lines a client sends, so that a server never drops it for
// flooding: a burst of a few lines, then one line per interval.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace besedka::irc {

class FloodPacer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  // At most burst lines at once, then one per interval; lines wait in order.
  explicit FloodPacer(int burst = 4, Duration interval = std::chrono::seconds(2));

  void Push(std::string line);

  // The waiting lines that may go at now, in order, taken out of the queue.
  std::vector<std::string> TakeDue(TimePoint now);

  // When the first waiting line may go; nothing when none waits.
  std::optional<TimePoint> NextDue() const;

  std::size_t Waiting() const { return waiting_.size(); }
  // The bytes of the lines waiting.
  std::size_t WaitingBytes() const { return waiting_bytes_; }

  // A new connection: the burst is whole again; the lines waiting stay.
  void Restart();

 private:
  int burst_;
  Duration interval_;
  // The moment from which the next line would cost no burst: every line
  // sent moves it one interval on, from now at the earliest. A line may go
  // while it lies less than burst-1 intervals ahead of now.
  std::optional<TimePoint> busy_until_;
  std::deque<std::string> waiting_;
  std::size_t waiting_bytes_ = 0;
};

}  // namespace besedka::irc
