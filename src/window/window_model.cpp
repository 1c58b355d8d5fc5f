// The window model's events.
#include "window/window_model.h"

#include "base/file_names.h"
#include "base/journaled_file_system.h"

#include <exception>
#include <utility>
#include <vector>

#include "text/cp1251.h"
#include "engine/dialogue.h"
#include "window/farewell_drift.h"
#include "window/window_texts.h"

namespace besedka {
namespace {

// The idle timer's interval, and the retries of a failed loading sequence:
// a zero-interval timer would spin behind an open error box.
constexpr int kSecondMs = 1000;
// The first tick of the loading sequence comes as soon as the events run.
constexpr int kLoadingFirstMs = 0;
// One frame of the screen, so that every step of the drift is seen.
constexpr int kFarewellStepMs = 16;

std::size_t PanelIndex(StatusPanel panel) { return panel == StatusPanel::kLoading ? 0 : 1; }

}  // namespace

WindowModel::WindowModel(Dialogue& dialogue, WindowView& view)
    : dialogue_(dialogue), view_(view) {}

// --- Failures ------------------------------------------------------------------

template <typename Body>
void WindowModel::Guarded(Source source, Body&& body) {
  try {
    body();
  } catch (const std::exception& failure) {
    Report(failure.what(), source);
  }
}

void WindowModel::Report(std::string_view message, Source source) {
  // Timers tick on behind a modal box; a failure must not stack a box on top
  // of the one the user has not closed yet.
  if (error_box_open_) return;
  if (source != Source::kCommand) {
    // A box that comes back a second after it was closed would be closed
    // again by the next Enter or blank the person types.
    std::string& last = LastShown(source);
    if (message == last) return;
    last.assign(message);
  }
  error_box_open_ = true;
  view_.ShowError(message);
  error_box_open_ = false;
}

void WindowModel::Succeeded(Source source) { LastShown(source).clear(); }

std::string& WindowModel::LastShown(Source source) {
  return source == Source::kLoadingRetry ? last_loading_error_ : last_idle_error_;
}

// --- Events --------------------------------------------------------------------

void WindowModel::OnCreated() {
  view_.StartTimer(WindowTimer::kIdleSecond, kSecondMs);
  view_.StartTimer(WindowTimer::kLoadingSequence, kLoadingFirstMs);
  FollowInputLine();
  Guarded(Source::kCommand, [this] {
    CommandOutcome outcome = dialogue_.LoadKnowledge();
    // Said once the loading sequence has said its own.
    kept_at_opening_ = std::move(outcome.kept_copies);
    if (!outcome.ok()) Report(outcome.error, Source::kCommand);
  });
}

void WindowModel::OnLoadingTick() {
  if (closed_ || loaded_) return;
  // Should this attempt fail or wait, the next comes a second later.
  if (!loading_retries_) {
    loading_retries_ = true;
    view_.StartTimer(WindowTimer::kLoadingSequence, kSecondMs);
  }
  // While an error box is open the sequence waits; it would only fail again.
  if (error_box_open_) return;
  Guarded(Source::kLoadingRetry, [this] {
    SetStatus(StatusPanel::kLoading, Cp1251Of<window_texts::kLoading>());
    SetInputReadOnly(true);
    SetSayEnabled(false);
    const LoadOutcome outcome = dialogue_.CountLearnedPhrases();
    if (!outcome.ok()) {
      Report(outcome.error, Source::kLoadingRetry);
      return;
    }
    Succeeded(Source::kLoadingRetry);
    ShowLearnedCount(outcome.learned);
    SetInputReadOnly(false);
    SetSayEnabled(true);
    SetStatus(StatusPanel::kLoading, Cp1251Of<window_texts::kLoaded>());
    ShowKeptCopies(std::exchange(kept_at_opening_, {}));
    view_.StopTimer(WindowTimer::kLoadingSequence);
    loaded_ = true;
    // From here on the button follows the input line again.
    FollowInputLine();
  });
}

void WindowModel::OnKnowledgeChanged() {
  if (closed_ || !loaded_) return;
  Guarded(Source::kCommand, [this] {
    const LoadOutcome outcome = dialogue_.CountLearnedPhrases();
    if (!outcome.ok()) {
      Report(outcome.error, Source::kCommand);
      return;
    }
    ShowLearnedCount(outcome.learned);
  });
}

void WindowModel::ShowLearnedCount(int learned) {
  SetStatus(StatusPanel::kLearnedCount,
            Cp1251Of<window_texts::kLearnedCountLabel>() + std::to_string(learned));
}

void WindowModel::OnSecond() {
  if (closed_) return;
  Guarded(Source::kIdleRemark, [this] {
    const IdleOutcome outcome = dialogue_.IdleTick();
    if (outcome.remarked) {
      ShowNewChatLines();
      Succeeded(Source::kIdleRemark);
    }
    if (!outcome.error.empty()) Report(outcome.error, Source::kIdleRemark);
  });
}

void WindowModel::OnFarewellTick() {
  if (closed_ || !farewell_running_) return;
  Guarded(Source::kCommand, [this] {
    ++farewell_ticks_;
    if (farewell_ticks_ >= kFarewellSteps) {
      // Stopped before "Выход" runs: behind its error box further steps
      // would run it again and again.
      farewell_running_ = false;
      view_.StopTimer(WindowTimer::kFarewellStep);
      // A failed "Выход" has been shown; the window stays where it is.
      if (!RunExit()) return;
    }
    // The last step moves the window too, after "Выход" has closed it.
    view_.SetFrame(NextFarewellFrame(view_.Frame(), view_.SmallestFrame()));
  });
}

void WindowModel::OnInputChanged(std::string_view text) {
  input_.assign(text);
  FollowInputLine();
}

void WindowModel::OnSay() {
  if (closed_) return;
  Guarded(Source::kCommand, [this] {
    const SayOutcome outcome = dialogue_.Say(input_);
    ShowKeptCopies(outcome.kept_copies);
    ShowNewChatLines();
    if (outcome.completed) {
      ClearInputLine();
      // The silence starts anew, and with it the remark's tries.
      Succeeded(Source::kIdleRemark);
    }
    if (outcome.farewell) StartFarewell();
    if (!outcome.error.empty()) Report(outcome.error, Source::kCommand);
  });
}

void WindowModel::OnInsertKey() {
  if (say_enabled_) OnSay();
}

void WindowModel::OnNewDialogue() {
  if (closed_) return;
  Guarded(Source::kCommand, [this] {
    dialogue_.NewDialogue();
    view_.ClearChat();
    shown_chat_lines_ = 0;
    ClearInputLine();
  });
}

void WindowModel::OnExit() {
  if (closed_) return;
  Guarded(Source::kCommand, [this] { RunExit(); });
}

void WindowModel::OnFocusLeftInput() {
  if (closed_) return;
  FollowInputLine();
}

void WindowModel::OnClosed() {
  if (closed_) return;
  closed_ = true;
  farewell_running_ = false;
  // The run ends with the window: no tick may come after it, least of all a
  // farewell step that would write the log.
  view_.StopTimer(WindowTimer::kIdleSecond);
  view_.StopTimer(WindowTimer::kLoadingSequence);
  view_.StopTimer(WindowTimer::kFarewellStep);
}

// --- What the window shows -------------------------------------------------------

const std::string& WindowModel::StatusText(StatusPanel panel) const {
  return status_[PanelIndex(panel)];
}

void WindowModel::SetStatus(StatusPanel panel, std::string text) {
  status_[PanelIndex(panel)] = std::move(text);
  view_.SetStatus(panel, status_[PanelIndex(panel)]);
}

void WindowModel::SetSayEnabled(bool enabled) {
  say_enabled_ = enabled;
  view_.SetSayEnabled(enabled);
}

void WindowModel::SetInputReadOnly(bool read_only) {
  input_read_only_ = read_only;
  view_.SetInputReadOnly(read_only);
}

void WindowModel::FollowInputLine() {
  SetSayEnabled(loaded_ && !input_.empty());
  view_.FocusInput();
}

void WindowModel::ClearInputLine() {
  input_.clear();
  view_.ClearInput();
  FollowInputLine();
}

void WindowModel::ShowNewChatLines() {
  const std::vector<ChatLine>& lines = dialogue_.Chat().Lines();
  if (lines.size() < shown_chat_lines_) {
    view_.ClearChat();
    shown_chat_lines_ = 0;
  }
  for (; shown_chat_lines_ < lines.size(); ++shown_chat_lines_) {
    const ChatLine& line = lines[shown_chat_lines_];
    view_.AppendChatLine(line.text, line.speaker, shown_chat_lines_ == 0);
  }
}

void WindowModel::ShowKeptCopies(const std::vector<KeptCopy>& kept) {
  for (const KeptCopy& copy : kept) {
    const std::string_view text = SameFileName(copy.file, kJournalFile)
                                      ? Cp1251Of<window_texts::kJournalKeptDamaged>()
                                      : Cp1251Of<window_texts::kKeptDamaged>();
    SetStatus(StatusPanel::kLoading, window_texts::Fill(text, {copy.file, copy.copy}));
  }
}

void WindowModel::StartFarewell() {
  // A farewell while the farewell runs changes nothing: the count goes on.
  if (farewell_running_) return;
  farewell_running_ = true;
  view_.StartTimer(WindowTimer::kFarewellStep, kFarewellStepMs);
}

bool WindowModel::RunExit() {
  const CommandOutcome outcome = dialogue_.Exit();
  ShowKeptCopies(outcome.kept_copies);
  if (!outcome.ok()) {
    Report(outcome.error, Source::kCommand);
    return false;
  }
  view_.Close();
  OnClosed();
  return true;
}

}  // namespace besedka
