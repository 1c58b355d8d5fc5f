// What the teaching model asks of a window: the teaching window with its
// progress and its result, the questions, and a thread for its jobs.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "window/background_job.h"

namespace besedka {

// The progress bar shows only that work goes on, not how far it has come.
inline constexpr int kProgressUnknown = -1;

// Every text is UTF-8, as window_texts.h gives them; a view converts it for
// its toolkit. Every call is made on the thread of the window's events.
// The teaching window is the view's to draw: a line that says what is being
// done, a progress bar and "Отмена" while a run goes on; the result and
// "Закрыть" once it has ended (window_texts.h has the captions and the
// accessible names). It does not keep the person from the chat: the
// conversation goes on while it is open.
class TeachingView : public JobHost {
 public:
  // Opens the teaching window, or brings it forward, for a new run: no
  // result, "Отмена" in place of "Закрыть", the progress at 0.
  virtual void OpenTeaching() = 0;
  // What the run does now ("Чтение файла «chat.json»...").
  virtual void SetTeachingStage(std::string_view text) = 0;
  // The progress bar, 0 to 100, or kProgressUnknown.
  virtual void SetTeachingProgress(int percent) = 0;
  // Whether "Отмена" and Escape can be used.
  virtual void SetCancelEnabled(bool enabled) = 0;
  // The run has ended: shows text (the summary, or what went wrong, one
  // line a paragraph) in place of the progress, and "Закрыть" in place of
  // "Отмена", with the keyboard focus on it.
  virtual void ShowTeachingResult(std::string_view text) = 0;
  // Closes the teaching window.
  virtual void CloseTeaching() = 0;

  // Asks a yes-or-no question in a box of its own ("Да", "Нет"), and
  // returns true for yes. Like every question, it returns once answered; the events go on
  // meanwhile, and the model asks no second question on top.
  virtual bool AskYesNo(std::string_view question) = 0;
  // Asks whom to teach from: title and question, and the choices (first
  // "всех", then each person), the first chosen at first; "Учить" and
  // "Отмена". The index chosen, or nothing when the person closed the
  // question (Escape).
  virtual std::optional<std::size_t> AskChoice(std::string_view title, std::string_view question,
                                               const std::vector<std::string>& choices) = 0;
  // Shows a message in a box of its own; returns once it is closed.
  virtual void ShowMessage(std::string_view text) = 0;

  // What the main window shows of a run. Whether "Научить из файла..." can
  // be chosen: not while a run goes on.
  virtual void EnableTeachFromFile(bool enabled) { (void)enabled; }
  // A run has written the knowledge file: the main window's count of
  // learned phrases is to be shown anew.
  virtual void KnowledgeTaught() {}
};

}  // namespace besedka
