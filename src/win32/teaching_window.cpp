// The teaching window's controls and the drawing the teaching model asks for.
#include "win32/teaching_window.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "text/wide_text.h"
#include "win32/accessible_name.h"
#include "win32/form_window.h"
#include "win32/window_messages.h"

namespace besedka {
namespace {

namespace texts = window_texts;

// The designed client area and places, at scale 1, and the least area:
// the stage and the bar as wide as the window, the result filling it, the
// button at the bottom right.
constexpr Size kDesignedSize{460, 300};
constexpr Size kLeastSize{340, 180};
constexpr ControlPlace kPlaces[] = {
    {TeachingWindow::kStageId, {12, 12, 436, 20}, {0, 1, 0, 0}},
    {TeachingWindow::kProgressId, {12, 40, 436, 18}, {0, 1, 0, 0}},
    {TeachingWindow::kResultId, {12, 12, 436, 236}, {0, 1, 0, 1}},
    {TeachingWindow::kButtonId, {358, 260, 90, 26}, {1, 0, 1, 0}},
};

// The result, one line a paragraph, with the line ends an Edit shows.
std::wstring EditLines(std::string_view text) {
  std::wstring lines;
  for (wchar_t unit : Utf8ToWide(text)) {
    if (unit == L'\n') lines += L'\r';
    lines += unit;
  }
  return lines;
}

void Name(HWND control, const texts::AccessibleText& accessible) {
  GiveAccessibleName(control, Utf8ToWide(accessible.name), Utf8ToWide(accessible.description));
}

constexpr UINT_PTR kResultSubclassId = 1;

// The result is read-only: Tab, Escape and Enter are the window's, as in
// any dialog, and not the multi-line Edit's.
LRESULT CALLBACK ResultProc(HWND control, UINT message, WPARAM wparam, LPARAM lparam,
                            UINT_PTR /*id*/, DWORD_PTR /*data*/) {
  if (message == WM_GETDLGCODE) {
    return DefSubclassProc(control, message, wparam, lparam) & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(control, ResultProc, kResultSubclassId);
  return DefSubclassProc(control, message, wparam, lparam);
}

}  // namespace

TeachingWindow::TeachingWindow(ChatWindowParts chat, FileSystemMaker make_files,
                                 QuestionAsker ask)
    : chat_(chat), ask_(std::move(ask)),
      layout_(kPlaces, std::size(kPlaces), kDesignedSize, kLeastSize),
      model_(*this, std::move(make_files)) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterFormClass(instance, kClassName, &TeachingWindow::Proc);
  window_ = CreateWindowExW(0, kClassName, Utf8ToWide(texts::kTeachingTitle).c_str(),
                            WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr, instance,
                            this);
  if (window_ != nullptr) Build();
}

TeachingWindow::~TeachingWindow() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

void TeachingWindow::Build() {
  // Each control at its place once the look is known (FollowDesktop).
  constexpr Box kNowhere{};
  MakeControl(window_, WC_STATICW, "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kNowhere, kStageId,
              nullptr, texts::kTeachingStageAccessible);
  MakeControl(window_, PROGRESS_CLASSW, "", PBS_SMOOTH, kNowhere, kProgressId, nullptr,
              texts::kTeachingProgressAccessible);
  HWND result = MakeControl(window_, WC_EDITW, "",
                            WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                ES_AUTOVSCROLL,
                            kNowhere, kResultId, nullptr, texts::kTeachingResultAccessible);
  SetWindowSubclass(result, ResultProc, kResultSubclassId, 0);
  ShowWindow(result, SW_HIDE);
  MakeControl(window_, WC_BUTTONW, texts::kTeachingCancel, WS_TABSTOP | BS_DEFPUSHBUTTON, kNowhere,
              kButtonId, nullptr, texts::kTeachingCancelAccessible);
}

void TeachingWindow::FollowDesktop(unsigned dpi) {
  const FormLook look = layout_.Follow(window_, dpi);
  if (font_ != nullptr) DeleteObject(font_);
  font_ = look.font;
}

HWND TeachingWindow::QuestionOwner() const {
  return window_ != nullptr && IsWindowVisible(window_) ? window_ : chat_.window;
}

bool TeachingWindow::TranslateKey(MSG& msg) {
  return window_ != nullptr && IsWindowVisible(window_) && IsDialogMessageW(window_, &msg);
}

LRESULT CALLBACK TeachingWindow::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  TeachingWindow* self = FormOf<TeachingWindow>(window, message, lparam);
  if (self == nullptr || self->window_ == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->OnMessage(message, wparam, lparam);
}

LRESULT TeachingWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == IDCANCEL) {
        // Escape.
        model_.OnClose();
      } else if (LOWORD(wparam) == kButtonId || LOWORD(wparam) == IDOK) {
        if (ended_) {
          model_.OnClose();
        } else {
          model_.OnCancel();
        }
      }
      return 0;
    case DM_GETDEFID:
      return MAKELRESULT(kButtonId, DC_HASDEFID);
    default:
      break;
  }
  if (const std::optional<LRESULT> answer = AnswerFormMessage(*this, focus_, layout_, window_,
                                                              message, wparam, lparam)) {
    return *answer;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

// --- Drawing what the model says ---------------------------------------------

void TeachingWindow::OpenTeaching() {
  if (window_ == nullptr) return;
  ended_ = false;
  SetWindowTextW(Result(), L"");
  ShowWindow(Result(), SW_HIDE);
  ShowWindow(Stage(), SW_SHOW);
  ShowWindow(Progress(), SW_SHOW);
  SetText(Button(), texts::kTeachingCancel);
  Name(Button(), texts::kTeachingCancelAccessible);
  EnableWindow(Button(), TRUE);
  SetTeachingProgress(0);
  if (!IsWindowVisible(window_)) {
    // At the main window's DPI, beside it.
    FollowDesktop(GetDpiForWindow(chat_.window));
    PlaceBeside(window_, chat_);
  }
  ShowWindow(window_, SW_SHOWNORMAL);
  focus_.Opened(window_, Button());
}

void TeachingWindow::SetTeachingStage(std::string_view text) { SetText(Stage(), text); }

void TeachingWindow::SetTeachingProgress(int percent) {
  HWND bar = Progress();
  const LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
  const bool unknown = percent == kProgressUnknown;
  if (unknown != ((style & PBS_MARQUEE) != 0)) {
    SetWindowLongPtrW(bar, GWL_STYLE, unknown ? (style | PBS_MARQUEE) : (style & ~PBS_MARQUEE));
  }
  SendMessageW(bar, PBM_SETMARQUEE, unknown, 0);
  if (!unknown) {
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent, 0, 100)), 0);
  }
}

void TeachingWindow::SetCancelEnabled(bool enabled) {
  if (!ended_) EnableWindow(Button(), enabled);
}

void TeachingWindow::ShowTeachingResult(std::string_view text) {
  ended_ = true;
  SendMessageW(Progress(), PBM_SETMARQUEE, FALSE, 0);
  ShowWindow(Stage(), SW_HIDE);
  ShowWindow(Progress(), SW_HIDE);
  SetWindowTextW(Result(), EditLines(text).c_str());
  ShowWindow(Result(), SW_SHOW);
  SetText(Button(), texts::kTeachingClose);
  Name(Button(), texts::kTeachingCloseAccessible);
  EnableWindow(Button(), TRUE);
  // Not taken from the chat when the person went on there meanwhile.
  if (IsWindowVisible(window_)) focus_.Focus(window_, Button());
}

void TeachingWindow::CloseTeaching() {
  focus_.Hidden();
  if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
}

bool TeachingWindow::AskYesNo(std::string_view question) {
  return AskYesNoIn(ask_, QuestionOwner(), texts::kTeachingTitle, question);
}

std::optional<std::size_t> TeachingWindow::AskChoice(std::string_view title,
                                                     std::string_view question,
                                                     const std::vector<std::string>& choices) {
  Question box;
  box.title = title;
  box.text = question;
  box.field = Question::Field::kList;
  box.choices = choices;
  box.field_accessible = texts::kSpeakerListAccessible;
  box.buttons = {std::string(texts::kSpeakerTeach), std::string(texts::kCancel)};
  const Answer answer = ask_(QuestionOwner(), box);
  if (answer.button != 0u) return std::nullopt;
  return answer.choice;
}

void TeachingWindow::ShowMessage(std::string_view text) {
  TellIn(ask_, QuestionOwner(), texts::kTeachingTitle, text);
}

void TeachingWindow::StartJob(std::shared_ptr<BackgroundJob> job) { jobs_.Start(std::move(job)); }

void TeachingWindow::StartJobTicks(int interval_ms) { StartJobTimer(window_, interval_ms); }

void TeachingWindow::StopJobTicks() { StopJobTimer(window_); }

void TeachingWindow::KnowledgeTaught() {
  PostMessageW(chat_.window, kKnowledgeChangedMessage, 0, 0);
}

}  // namespace besedka
