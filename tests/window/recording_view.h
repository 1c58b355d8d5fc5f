// Test helper: a window view that draws nothing and remembers everything the
// window model told it, as the state of the window and as a journal.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp1251.h"
#include "window/window_view.h"

namespace besedka::window_test {

class RecordingView : public WindowView {
 public:
  struct ShownLine {
    std::string text;  // UTF-8, for readable failures
    bool red;
    friend bool operator==(const ShownLine&, const ShownLine&) = default;
  };

  // The window as the model has left it.
  std::vector<ShownLine> chat;
  std::string status[2];  // UTF-8
  bool say_enabled = false;
  bool input_read_only = false;
  int input_clears = 0;
  int focus_requests = 0;
  std::vector<std::string> errors;  // UTF-8
  std::map<WindowTimer, int> running;  // timer and its interval
  Box frame{300, 200, 569, 407};
  Size smallest{120, 60};
  bool closed = false;
  // What the user does while an error box is open: the events go on.
  std::function<void()> while_error_open;

  void AppendChatLine(std::string_view text, Speaker speaker, bool first_line) override {
    // The model knows which line is the first: a view that guesses draws a
    // line break before it, or none before the next.
    if (first_line != chat.empty()) throw std::logic_error("first_line is not the first line");
    chat.push_back({Cp1251ToUtf8(text), speaker == Speaker::kProgram});
  }
  void ClearChat() override { chat.clear(); }
  void ClearInput() override { ++input_clears; }
  void SetInputReadOnly(bool read_only) override { input_read_only = read_only; }
  void FocusInput() override { ++focus_requests; }
  void SetSayEnabled(bool enabled) override { say_enabled = enabled; }
  void SetStatus(StatusPanel panel, std::string_view text) override {
    status[panel == StatusPanel::kLoading ? 0 : 1] = Cp1251ToUtf8(text);
  }
  void ShowError(std::string_view message) override {
    errors.push_back(Cp1251ToUtf8(message));
    if (while_error_open) while_error_open();
  }
  void StartTimer(WindowTimer timer, int interval_ms) override { running[timer] = interval_ms; }
  void StopTimer(WindowTimer timer) override { running.erase(timer); }
  Box Frame() const override { return frame; }
  Size SmallestFrame() const override { return smallest; }
  void SetFrame(const Box& next) override {
    frame = {next.left, next.top, std::max(next.width, smallest.width),
             std::max(next.height, smallest.height)};
  }
  void Close() override { closed = true; }

  bool Running(WindowTimer timer) const { return running.count(timer) != 0; }
  int Interval(WindowTimer timer) const { return running.at(timer); }
};

}  // namespace besedka::window_test
