// Test helper: a view of the window "Найти и исправить" that draws nothing
// and remembers what the correction model told it, answering its questions
// as the test scripted.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording_jobs.h"
#include "window/correction_view.h"

namespace besedka::window_test {

class RecordingCorrectionView : public RecordingJobs<CorrectionView> {
 public:
  struct TextQuestion {
    std::string title;
    std::string question;
    std::string text;
    friend bool operator==(const TextQuestion&, const TextQuestion&) = default;
  };

  // The window as the model has left it.
  bool open = false;
  int opened = 0;
  int raised = 0;
  std::string status;
  std::vector<CorrectionRow> rows;
  std::optional<std::size_t> selected;
  std::vector<std::string> pending;
  CorrectionControls controls;
  std::vector<TextQuestion> text_questions;
  std::vector<std::string> yes_no_questions;
  std::vector<std::string> close_questions;
  std::vector<std::string> messages;
  int knowledge_corrected = 0;  // saves the main window was told of

  // The answers to the questions, in order; none left: Escape.
  std::deque<std::optional<std::string>> text_answers;
  std::deque<bool> yes_no_answers;
  std::deque<CloseChoice> close_answers;

  void OpenCorrection() override {
    open = true;
    ++opened;
    rows.clear();
    pending.clear();
    selected.reset();
  }
  void RaiseCorrection() override { ++raised; }
  void CloseCorrection() override { open = false; }
  void SetCorrectionStatus(std::string_view text) override { status = text; }
  void ShowMatches(const std::vector<CorrectionRow>& shown,
                   std::optional<std::size_t> selection) override {
    rows = shown;
    selected = selection;
  }
  void ShowPending(const std::vector<std::string>& changes) override { pending = changes; }
  void EnableControls(const CorrectionControls& enabled) override { controls = enabled; }

  std::optional<std::string> AskText(std::string_view title, std::string_view question,
                                     std::string_view text) override {
    text_questions.push_back({std::string(title), std::string(question), std::string(text)});
    if (text_answers.empty()) return std::nullopt;
    std::optional<std::string> answer = text_answers.front();
    text_answers.pop_front();
    return answer;
  }
  bool AskYesNo(std::string_view question) override {
    yes_no_questions.emplace_back(question);
    if (yes_no_answers.empty()) return false;
    const bool yes = yes_no_answers.front();
    yes_no_answers.pop_front();
    return yes;
  }
  CloseChoice AskSaveOnClose(std::string_view question) override {
    close_questions.emplace_back(question);
    if (close_answers.empty()) return CloseChoice::kStay;
    const CloseChoice choice = close_answers.front();
    close_answers.pop_front();
    return choice;
  }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  void KnowledgeCorrected() override { ++knowledge_corrected; }

  // The rows' texts, a "*" after those that hold the searched text.
  std::vector<std::string> RowTexts() const {
    std::vector<std::string> texts;
    for (const CorrectionRow& row : rows) texts.push_back(row.text + (row.holds_text ? " *" : ""));
    return texts;
  }
};

}  // namespace besedka::window_test
