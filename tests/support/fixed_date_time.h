// A date and time that stand still, for exact log blocks in tests.
#pragma once

#include <string>
#include <utility>

#include "log/date_time_source.h"

namespace besedka::test_support {

class FixedDateTime : public DateTimeSource {
 public:
  FixedDateTime(std::string date = "13.12.2024", std::string time = "9:05:07")
      : date_(std::move(date)), time_(std::move(time)) {}

  std::string ShortDate() override { return date_; }
  std::string LongTime() override { return time_; }

 private:
  std::string date_;
  std::string time_;
};

}  // namespace besedka::test_support
