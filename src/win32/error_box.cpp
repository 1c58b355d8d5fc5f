// The application's modal error box.
#include "win32/error_box.h"

namespace besedka {

void MessageBoxErrorBox::Show(HWND owner, const std::wstring& message) {
  MessageBoxW(owner, message.c_str(), L"besedka", MB_OK | MB_ICONERROR);
}

}  // namespace besedka
