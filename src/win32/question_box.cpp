// The question box: a top-level window with its own modal loop, Tab,
// Escape, Enter and the mnemonics through IsDialogMessage.
#include "win32/question_box.h"

#include <commctrl.h>

#include <algorithm>

#include "text/wide_text.h"
#include "win32/form_window.h"

namespace besedka {
namespace {

namespace texts = window_texts;

// The designed sizes, at scale 1.
constexpr int kWidth = 380;
constexpr int kMargin = 12;
constexpr int kGap = 10;
constexpr int kLineHeight = 21;
constexpr int kListRows = 6;
constexpr int kButtonHeight = 25;
constexpr int kLeastButtonWidth = 90;

class QuestionBox {
 public:
  QuestionBox(HWND owner, const Question& question) : owner_(owner), question_(question) {}

  Answer Ask() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterFormClass(instance, kQuestionBoxClass, &QuestionBox::Proc);
    look_ = LookNear(owner_);
    box_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kQuestionBoxClass,
                           Utf8ToWide(question_.title).c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                           0, 0, 0, 0, owner_, nullptr, instance, this);
    if (box_ == nullptr) {
      DeleteObject(look_.font);
      return answer_;
    }
    Build();
    const bool owner_enabled = owner_ != nullptr && IsWindowEnabled(owner_);
    if (owner_enabled) EnableWindow(owner_, FALSE);
    ShowWindow(box_, SW_SHOW);
    focus_.Opened(box_, first_focus_);
    MSG msg;
    while (!done_) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got <= 0) {
        // The program is ending: the quit goes on to the outer loop.
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      NoteSwitchingInput(msg);
      if (IsDialogMessageW(box_, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (owner_enabled) EnableWindow(owner_, TRUE);
    if (IsWindow(box_)) DestroyWindow(box_);
    if (owner_ != nullptr && IsWindow(owner_)) SetActiveWindow(owner_);
    DeleteObject(look_.font);
    return answer_;
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    QuestionBox* self = FormOf<QuestionBox>(window, message, lparam);
    if (self != nullptr) {
      switch (message) {
        case WM_COMMAND:
          self->OnCommand(LOWORD(wparam), HIWORD(wparam));
          return 0;
        case DM_GETDEFID:
          return MAKELRESULT(kFirstAnswerId, DC_HASDEFID);
        case WM_NEXTDLGCTL:
          MoveFocusAsDialogs(window, wparam, lparam);
          return 0;
        case WM_ACTIVATE:
          self->focus_.OnActivate(window, wparam, lparam);
          return 0;
        case WM_TIMER:
          self->focus_.OnTimer(window, wparam);
          return 0;
        case WM_CLOSE:
          self->Finish(std::nullopt);
          return 0;
        case WM_NCDESTROY:
          SetWindowLongPtrW(window, GWLP_USERDATA, 0);
          break;
        default:
          break;
      }
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  void OnCommand(WORD id, WORD code) {
    if (id == IDCANCEL) {
      Finish(std::nullopt);
    } else if (id == IDOK) {
      Finish(0);
    } else if (id >= kFirstAnswerId && id < kFirstAnswerId + question_.buttons.size()) {
      if (code == BN_CLICKED) Finish(static_cast<std::size_t>(id - kFirstAnswerId));
    } else if (id == kQuestionFieldId && code == LBN_DBLCLK) {
      Finish(0);
    }
  }

  void Finish(std::optional<std::size_t> button) {
    if (done_) return;
    done_ = true;
    answer_.button = button;
    focus_.Hidden();
    if (question_.field == Question::Field::kLine) {
      std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field_)) + 1, L'\0');
      text.resize(static_cast<std::size_t>(
          GetWindowTextW(field_, text.data(), static_cast<int>(text.size()))));
      answer_.line = WideToUtf8(text);
    } else if (question_.field == Question::Field::kList) {
      const LRESULT chosen = SendMessageW(field_, LB_GETCURSEL, 0, 0);
      if (chosen != LB_ERR) answer_.choice = static_cast<std::size_t>(chosen);
    }
    ShowWindow(box_, SW_HIDE);
  }

  // The question's text wrapped to the box's width, its height in pixels.
  int TextHeight(int width) const {
    HDC dc = GetDC(box_);
    HGDIOBJ old = SelectObject(dc, look_.font);
    RECT rect{0, 0, width, 0};
    const std::wstring text = Utf8ToWide(question_.text);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(box_, dc);
    return rect.bottom;
  }

  int ButtonWidth(const std::string& caption) const {
    HDC dc = GetDC(box_);
    HGDIOBJ old = SelectObject(dc, look_.font);
    RECT rect{0, 0, 0, 0};
    const std::wstring text = Utf8ToWide(caption);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(box_, dc);
    return std::max(Px(kLeastButtonWidth), static_cast<int>(rect.right) + Px(24));
  }

  int Px(int designed) const { return Scaled({0, 0, designed, 0}, look_.scale).width; }

  void Build() {
    const int margin = Px(kMargin);
    const int width = Px(kWidth);
    const int inner = width - 2 * margin;
    int top = margin;
    const int text_height = TextHeight(inner);
    MakeControl(box_, WC_STATICW, question_.text, SS_LEFT | SS_NOPREFIX,
                {margin, top, inner, text_height}, kQuestionTextId, look_.font, {});
    top += text_height + Px(kGap);

    if (question_.field == Question::Field::kLine) {
      field_ = MakeControl(box_, WC_EDITW, question_.line,
                           WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                           {margin, top, inner, Px(kLineHeight)}, kQuestionFieldId, look_.font,
                           question_.field_accessible);
      // Selected whole with the caret at its start, so that the field
      // shows the text from its first letter.
      SendMessageW(field_, EM_SETSEL, static_cast<WPARAM>(Utf8ToWide(question_.line).size()), 0);
      top += Px(kLineHeight) + Px(kGap);
    } else if (question_.field == Question::Field::kList) {
      const int height = Px(kListRows * 16 + 4);
      field_ = MakeControl(box_, WC_LISTBOXW, "",
                           WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                           {margin, top, inner, height}, kQuestionFieldId, look_.font,
                           question_.field_accessible);
      for (const std::string& choice : question_.choices) {
        SendMessageW(field_, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(Utf8ToWide(choice).c_str()));
      }
      SendMessageW(field_, LB_SETCURSEL, 0, 0);
      top += height + Px(kGap);
    }

    // The buttons, right-aligned, the first the default; a button's
    // accessible name is its caption, as the system gives it.
    std::vector<int> widths;
    int row = 0;
    for (const std::string& caption : question_.buttons) {
      widths.push_back(ButtonWidth(caption));
      row += widths.back() + (row > 0 ? Px(6) : 0);
    }
    int left = std::max(margin, width - margin - row);
    for (std::size_t i = 0; i < question_.buttons.size(); ++i) {
      const std::string& caption = question_.buttons[i];
      HWND button = MakeControl(
          box_, WC_BUTTONW, caption, WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
          {left, top, widths[i], Px(kButtonHeight)}, static_cast<WORD>(kFirstAnswerId + i),
          look_.font, {});
      if (i == 0 && field_ == nullptr) first_focus_ = button;
      left += widths[i] + Px(6);
    }
    if (field_ != nullptr) first_focus_ = field_;
    top += Px(kButtonHeight) + margin;
    SizeAndCentre(box_, owner_, width, top, look_.dpi);
  }

  HWND owner_;
  const Question& question_;
  FormLook look_;
  HWND box_ = nullptr;
  HWND field_ = nullptr;
  HWND first_focus_ = nullptr;
  FormFocus focus_;
  bool done_ = false;
  Answer answer_;
};

}  // namespace

Answer AskInBox(HWND owner, const Question& question) {
  return QuestionBox(owner, question).Ask();
}

bool AskYesNoIn(const QuestionAsker& asker, HWND owner, std::string_view title,
                std::string_view question) {
  Question box;
  box.title = title;
  box.text = question;
  box.buttons = {std::string(texts::kYes), std::string(texts::kNo)};
  const Answer answer = asker(owner, box);
  return answer.button == 0u;
}

void TellIn(const QuestionAsker& asker, HWND owner, std::string_view title,
            std::string_view message) {
  Question box;
  box.title = title;
  box.text = message;
  box.buttons = {std::string(texts::kOk)};
  asker(owner, box);
}

}  // namespace besedka
