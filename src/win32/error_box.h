// How the Windows window shows a failure that ended one of its events.
#pragma once

#include <windows.h>

#include <string>

namespace besedka {

// Shows a failure to the user. The program's box is modal and returns when
// the user has closed it; events, timer ticks included, go on being handled
// meanwhile. Tests put one that records the messages.
class ErrorBox {
 public:
  virtual ~ErrorBox() = default;
  // message is exactly the text that the failure raised.
  virtual void Show(HWND owner, const std::wstring& message) = 0;
};

// The application's error box: MessageBoxW with the application's name as
// its caption, the message, an error icon and one OK button.
class MessageBoxErrorBox : public ErrorBox {
 public:
  void Show(HWND owner, const std::wstring& message) override;
};

}  // namespace besedka
