// What the window model asks of a window: drawing, controls, timers and
// placement, with no toolkit in sight. The Qt window, the Windows window and
// the terminal front end each implement it.
#pragma once

#include <string_view>

#include "engine/chat_view.h"
#include "window/geometry.h"

namespace besedka {

// The two panels of the status bar.
enum class StatusPanel {
  kLoading,       // the loading state
  kLearnedCount,  // the count of learned phrases
};

// The window's timers. Each ticks into the model: the loading sequence into
// OnLoadingTick, the idle second into OnSecond, the farewell step into
// OnFarewellTick.
enum class WindowTimer {
  kLoadingSequence,
  kIdleSecond,
  kFarewellStep,
};

// Every text is Windows-1251, the engine's own; a view converts it for its
// toolkit. Every call is made on the thread of the window's events.
class WindowView {
 public:
  virtual ~WindowView() = default;

  // Adds a line at the end of the chat view, in the speaker's colour, and
  // keeps it in sight. first_line is true for the first line since the view
  // was made or cleared: nothing stands before it, not even a line break,
  // though its text may be empty.
  virtual void AppendChatLine(std::string_view text, Speaker speaker, bool first_line) = 0;
  // Removes every line of the chat view.
  virtual void ClearChat() = 0;

  // Empties the input line.
  virtual void ClearInput() = 0;
  // Whether the user can change the input line.
  virtual void SetInputReadOnly(bool read_only) = 0;
  // Gives the input line the keyboard focus.
  virtual void FocusInput() = 0;
  // Whether "Сказать" and the Insert key can be used.
  virtual void SetSayEnabled(bool enabled) = 0;

  // Shows text in a panel of the status bar.
  virtual void SetStatus(StatusPanel panel, std::string_view text) = 0;

  // Shows a failure to the user, message exactly as raised. A window opens
  // its error box and returns once the user has closed it; events, timer
  // ticks included, go on being handled meanwhile, and the model makes sure
  // that no second box opens on top.
  virtual void ShowError(std::string_view message) = 0;

  // Starts the timer, or restarts it with a new interval; its first tick
  // comes interval_ms after the call (0: as soon as the events allow).
  virtual void StartTimer(WindowTimer timer, int interval_ms) = 0;
  // Stops the timer; no tick of it comes after the call.
  virtual void StopTimer(WindowTimer timer) = 0;

  // The window's outer frame, title bar and borders included, in pixels of
  // the desktop, as the platform reports it now.
  virtual Box Frame() const = 0;
  // The smallest frame the platform lets the window have.
  virtual Size SmallestFrame() const = 0;
  // Moves and resizes the frame; the platform may hold it at its smallest.
  virtual void SetFrame(const Box& frame) = 0;

  // Closes the window, which ends the run.
  virtual void Close() = 0;
};

}  // namespace besedka
