// The window model: everything the main window does that is not drawing.
// Start-up and its status texts, the input line's state, the commands, the
// idle second, the farewell and the error policy, in standard C++, with time
// passing only as calls, so that tests step it exactly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/damaged_copy.h"
#include "window/window_view.h"

namespace besedka {

class Dialogue;

// The model drives one view and one dialogue, both of which must outlive it.
// The view forwards every event of the window to the On... call of the same
// name and draws what the model tells it to. A failure that ends an event is
// shown through the view's ShowError with its message exactly as raised, and
// the window goes on with the next event.
//
// Which failures are shown:
// - a failure of something the person did (Say, "Выход", the farewell's
//   "Выход", "Новый диалог") every time;
// - a failure that a timer repeats (the loading sequence's retries, the idle
//   remark) once with its message, and again only when its message changes
//   or after that timer's work has succeeded (the loading sequence ran to its
//   end; a remark was shown, or a turn completed, which starts the silence
//   anew);
// - none while an error box is open: timers tick on behind a box, and a
//   second box never opens on top of the first.
class WindowModel {
 public:
  WindowModel(Dialogue& dialogue, WindowView& view);
  WindowModel(const WindowModel&) = delete;
  WindowModel& operator=(const WindowModel&) = delete;

  // --- Events -------------------------------------------------------------

  // The window and its controls exist, before it is shown: starts the idle
  // second and the loading sequence, and loads the knowledge file.
  void OnCreated();
  // A tick of the loading sequence: shows the loading state, loads the
  // knowledge file, shows the count of learned phrases and opens the input
  // line. A failed attempt keeps the input line closed and is retried once
  // a second; while an error box is open the sequence waits.
  void OnLoadingTick();
  // A second of the idle timer: after 60 to 90 seconds of silence, a remark.
  void OnSecond();
  // A step of the farewell: moves and shrinks the window; the 80th step runs
  // "Выход" first, and a failed "Выход" ends the farewell where it stands.
  void OnFarewellTick();

  // The input line now holds text (Windows-1251, one byte a character, as
  // Utf16ToCp1251 gives it).
  void OnInputChanged(std::string_view text);
  // "Сказать": says the input line's text, whatever the button's state; an
  // empty line says nothing.
  void OnSay();
  // The Insert key: "Сказать" while Say may be used (SayEnabled), nothing
  // otherwise.
  void OnInsertKey();
  // "Новый диалог": empties the chat view, the transcript and the input line.
  void OnNewDialogue();
  // "Выход": writes the log block and closes the window; a failure leaves it
  // open.
  void OnExit();
  // The knowledge file was taught from files or corrected by hand: the
  // count of learned phrases is shown as it now is. Before the loading
  // sequence has ended it shows the count itself.
  void OnKnowledgeChanged();
  // The keyboard focus went to another control of the window.
  void OnFocusLeftInput();
  // The window has closed, by "Выход" or otherwise: no tick is handled after.
  void OnClosed();

  // --- What the window shows ------------------------------------------------

  const std::string& StatusText(StatusPanel panel) const;
  // The loading sequence has run to its end.
  bool Loaded() const { return loaded_; }
  // Say may be used: the knowledge is loaded and the input line holds text.
  bool SayEnabled() const { return say_enabled_; }
  bool InputReadOnly() const { return input_read_only_; }
  const std::string& InputText() const { return input_; }
  // Farewell steps taken so far; never reset.
  int FarewellTicks() const { return farewell_ticks_; }
  bool FarewellRunning() const { return farewell_running_; }
  bool Closed() const { return closed_; }

  // Says in the status bar that each file was kept as it was.
  void ShowKeptCopies(const std::vector<KeptCopy>& kept);

 private:
  // Where a failure comes from: something the person did, or one of the two
  // timers that repeat their work until it succeeds.
  enum class Source { kCommand, kLoadingRetry, kIdleRemark };

  template <typename Body>
  void Guarded(Source source, Body&& body);
  void Report(std::string_view message, Source source);
  // The repeating source's work succeeded: its next failure is shown.
  void Succeeded(Source source);
  // The message a repeating source showed last; empty when none since its
  // last success.
  std::string& LastShown(Source source);
  // Files the opening of the base kept as they were, said once loaded.
  std::vector<KeptCopy> kept_at_opening_;

  void SetStatus(StatusPanel panel, std::string text);
  void ShowLearnedCount(int learned);
  void SetSayEnabled(bool enabled);
  void SetInputReadOnly(bool read_only);
  // The button and the Insert key follow the input line; the focus goes
  // back to it.
  void FollowInputLine();
  void ShowNewChatLines();
  void ClearInputLine();
  void StartFarewell();
  // "Выход"; true when the log block was written and the window closed.
  bool RunExit();

  Dialogue& dialogue_;
  WindowView& view_;

  std::string status_[2];
  std::string input_;
  bool say_enabled_ = false;
  bool input_read_only_ = false;
  bool loaded_ = false;
  bool loading_retries_ = false;
  std::size_t shown_chat_lines_ = 0;
  int farewell_ticks_ = 0;
  bool farewell_running_ = false;
  bool error_box_open_ = false;
  std::string last_loading_error_;
  std::string last_idle_error_;
  bool closed_ = false;
};

}  // namespace besedka
