// Test helper: a teaching view that draws nothing and remembers what the
// teaching model told it, answering its questions as the test scripted.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording_jobs.h"
#include "window/teaching_view.h"

namespace besedka::window_test {

class RecordingTeachingView : public RecordingJobs<TeachingView> {
 public:
  struct Choice {
    std::string title;
    std::string question;
    std::vector<std::string> choices;
  };

  // The teaching window as the model has left it.
  bool open = false;
  int opened = 0;
  std::string stage;
  std::vector<std::string> stages;  // every stage shown, in order
  int progress = 0;
  std::vector<int> progresses;      // every progress shown, in order
  bool cancel_enabled = false;
  std::optional<std::string> result;
  std::vector<std::string> yes_no_questions;
  std::vector<Choice> choice_questions;
  std::vector<std::string> messages;
  // What the main window was told: whether "Научить из файла..." can be
  // chosen, and how many times the knowledge was taught.
  bool teach_from_file_enabled = true;
  int knowledge_taught = 0;

  // The answers to the questions, in order; none left: no, and Escape.
  std::deque<bool> yes_no_answers;
  std::deque<std::optional<std::size_t>> choice_answers;
  // What the person does while a question is open: the events go on.
  std::function<void()> while_asking;

  void OpenTeaching() override {
    open = true;
    ++opened;
    result.reset();
    progress = 0;
    stage.clear();
  }
  void SetTeachingStage(std::string_view text) override {
    stage = text;
    stages.emplace_back(text);
  }
  void SetTeachingProgress(int percent) override {
    progress = percent;
    progresses.push_back(percent);
  }
  void SetCancelEnabled(bool enabled) override { cancel_enabled = enabled; }
  void ShowTeachingResult(std::string_view text) override { result = std::string(text); }
  void CloseTeaching() override { open = false; }

  bool AskYesNo(std::string_view question) override {
    yes_no_questions.emplace_back(question);
    if (while_asking) while_asking();
    if (yes_no_answers.empty()) return false;
    const bool yes = yes_no_answers.front();
    yes_no_answers.pop_front();
    return yes;
  }
  std::optional<std::size_t> AskChoice(std::string_view title, std::string_view question,
                                       const std::vector<std::string>& choices) override {
    choice_questions.push_back({std::string(title), std::string(question), choices});
    if (while_asking) while_asking();
    if (choice_answers.empty()) return std::nullopt;
    const std::optional<std::size_t> answer = choice_answers.front();
    choice_answers.pop_front();
    return answer;
  }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  void EnableTeachFromFile(bool enabled) override { teach_from_file_enabled = enabled; }
  void KnowledgeTaught() override { ++knowledge_taught; }
};

}  // namespace besedka::window_test
