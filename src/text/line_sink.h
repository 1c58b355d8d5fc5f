// Where a reader puts the lines it finds, one at a time, so that a file can
// be read in pieces and no whole copy of its lines is built in between.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace besedka {

class LineSink {
 public:
  virtual ~LineSink() = default;

  // One complete line, without its line break. The text is valid only
  // during the call.
  virtual void Line(std::string_view text) = 0;
};

// Keeps every line it is given, in order.
class LineCollector : public LineSink {
 public:
  void Line(std::string_view text) override { lines.emplace_back(text); }

  std::vector<std::string> lines;
};

// Where a writer puts its output, piece by piece, in order.
class ByteSink {
 public:
  virtual ~ByteSink() = default;

  // Takes the next piece of output; false when it cannot (the write has
  // failed), after which the writer stops.
  virtual bool Write(std::string_view bytes) = 0;
};

// Keeps every byte it is given, in order.
class ByteCollector : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    content.append(bytes);
    return true;
  }

  std::string content;
};

}  // namespace besedka
