// The correction window's controls, its events and the drawing the
// correction model asks for.
#include "win32/correction_window.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "text/wide_text.h"
#include "win32/form_window.h"
#include "win32/text_widths.h"
#include "win32/window_messages.h"

namespace besedka {
namespace {

// The search after the keystrokes (the form's own job timer is 1).
constexpr UINT_PTR kSearchTimerId = 2;

namespace texts = window_texts;

// The designed client area and places, at scale 1, and the least area. The
// field, the lists and the status line as wide as the window, the buttons
// at its right; of the height beyond the designed one, the matches get
// three fifths and the changes waiting two.
constexpr Size kDesignedSize{580, 430};
constexpr Size kLeastSize{440, 360};
constexpr int kButtonsLeft = 432;
constexpr int kButtonWidth = 136;
constexpr int kButtonHeight = 26;
constexpr double kMatchesShare = 0.6;
constexpr Anchor kRightColumn{1, 0, 0, 0};
constexpr ControlPlace kPlaces[] = {
    {CorrectionWindow::kSearchLabelId, {12, 15, 70, 18}},
    {CorrectionWindow::kSearchId, {84, 12, 484, 22}, {0, 1, 0, 0}},
    {CorrectionWindow::kMatchesLabelId, {12, 42, 300, 18}},
    {CorrectionWindow::kMatchesId, {12, 60, 410, 216}, {0, 1, 0, kMatchesShare}},
    {CorrectionWindow::kRemoveReplyId, {kButtonsLeft, 60, kButtonWidth, kButtonHeight}, kRightColumn},
    {CorrectionWindow::kChangeReplyId, {kButtonsLeft, 92, kButtonWidth, kButtonHeight}, kRightColumn},
    {CorrectionWindow::kRemoveKeyId, {kButtonsLeft, 124, kButtonWidth, kButtonHeight}, kRightColumn},
    {CorrectionWindow::kSaveId, {kButtonsLeft, 172, kButtonWidth, kButtonHeight}, kRightColumn},
    {CorrectionWindow::kPendingLabelId, {12, 284, 300, 18}, {0, 0, kMatchesShare, 0}},
    {CorrectionWindow::kPendingId, {12, 302, 556, 80}, {0, 1, kMatchesShare, 1 - kMatchesShare}},
    {CorrectionWindow::kStatusId, {12, 394, 420, 30}, {0, 1, 1, 0}},
    {CorrectionWindow::kCloseId, {kButtonsLeft, 394, kButtonWidth, kButtonHeight}, {1, 0, 1, 0}},
};

std::wstring TextOfControl(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The widest row of a list as widths draws it.
int WidestRow(HWND list, const TextWidths& widths) {
  int widest = 0;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, row, 0);
    std::wstring text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()))));
    widest = std::max(widest, widths.Width(text));
  }
  return widest;
}

}  // namespace

CorrectionWindow::CorrectionWindow(ChatWindowParts chat, FileSystemMaker make_files,
                                 QuestionAsker ask)
    : chat_(chat), ask_(std::move(ask)),
      layout_(kPlaces, std::size(kPlaces), kDesignedSize, kLeastSize),
      model_(*this, std::move(make_files)) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterFormClass(instance, kClassName, &CorrectionWindow::Proc);
  window_ = CreateWindowExW(0, kClassName, Utf8ToWide(texts::kCorrectionTitle).c_str(),
                            WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr, instance,
                            this);
  if (window_ != nullptr) Build();
}

CorrectionWindow::~CorrectionWindow() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
  if (bold_font_ != nullptr) DeleteObject(bold_font_);
}

void CorrectionWindow::Build() {
  // Each control at its place once the look is known (FollowDesktop).
  const auto make = [this](const wchar_t* window_class, std::string_view text, DWORD style, WORD id,
                           const texts::AccessibleText& accessible) {
    MakeControl(window_, window_class, text, style, Box{}, id, nullptr, accessible);
  };
  // Each label stands just before its control, so that its letter leads there.
  make(WC_STATICW, texts::kSearchLabel, SS_LEFT, kSearchLabelId, {});
  make(WC_EDITW, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kSearchId, texts::kSearchAccessible);
  make(WC_STATICW, texts::kMatchesLabel, SS_LEFT, kMatchesLabelId, {});
  make(WC_LISTBOXW, "",
       WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
           LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
       kMatchesId, texts::kMatchesAccessible);
  make(WC_BUTTONW, texts::kRemoveReply, WS_TABSTOP | BS_PUSHBUTTON, kRemoveReplyId,
       texts::kRemoveReplyAccessible);
  make(WC_BUTTONW, texts::kChangeReply, WS_TABSTOP | BS_PUSHBUTTON, kChangeReplyId,
       texts::kChangeReplyAccessible);
  make(WC_BUTTONW, texts::kRemoveKey, WS_TABSTOP | BS_PUSHBUTTON, kRemoveKeyId,
       texts::kRemoveKeyAccessible);
  make(WC_BUTTONW, texts::kSave, WS_TABSTOP | BS_PUSHBUTTON, kSaveId, texts::kSaveAccessible);
  make(WC_STATICW, texts::kPendingLabel, SS_LEFT, kPendingLabelId, {});
  make(WC_LISTBOXW, "", WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT,
       kPendingId, texts::kPendingAccessible);
  make(WC_STATICW, "", SS_LEFT | SS_NOPREFIX, kStatusId, texts::kCorrectionStatusAccessible);
  make(WC_BUTTONW, texts::kCorrectionClose, WS_TABSTOP | BS_PUSHBUTTON, kCloseId,
       texts::kCorrectionCloseAccessible);
}

void CorrectionWindow::FollowDesktop(unsigned dpi) {
  const FormLook look = layout_.Follow(window_, dpi);
  if (font_ != nullptr) DeleteObject(font_);
  if (bold_font_ != nullptr) DeleteObject(bold_font_);
  font_ = look.font;
  LOGFONTW bold{};
  GetObjectW(font_, sizeof bold, &bold);
  bold.lfWeight = FW_BOLD;
  bold_font_ = CreateFontIndirectW(&bold);

  // The rows as high as the font's lines, bold or not; room to scroll to
  // the end of long ones.
  HWND matches = Control(kMatchesId);
  HDC dc = GetDC(matches);
  HGDIOBJ old = SelectObject(dc, bold_font_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(matches, dc);
  SendMessageW(matches, LB_SETITEMHEIGHT, 0, metrics.tmHeight + 2);
  // Every row measured as bold, the wider.
  matches_widths_.Follow(matches, bold_font_);
  pending_widths_.Follow(Control(kPendingId), font_);
  FitScrollWidth(matches, WidestRow(matches, matches_widths_));
  FitScrollWidth(Control(kPendingId), WidestRow(Control(kPendingId), pending_widths_));
}

bool CorrectionWindow::TranslateKey(MSG& msg) {
  return window_ != nullptr && IsWindowVisible(window_) && IsDialogMessageW(window_, &msg);
}

LRESULT CALLBACK CorrectionWindow::Proc(HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam) {
  CorrectionWindow* self = FormOf<CorrectionWindow>(window, message, lparam);
  if (self == nullptr || self->window_ == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->OnMessage(message, wparam, lparam);
}

LRESULT CorrectionWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case DM_GETDEFID:
      // Enter in the search field chooses nothing.
      return 0;
    case WM_TIMER:
      if (wparam != kSearchTimerId) break;
      KillTimer(window_, kSearchTimerId);
      search_pending_ = false;
      ++searches_run_;
      model_.OnSearchChanged(WideToUtf8(TextOfControl(Control(kSearchId))));
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item->CtlID == kMatchesId) {
        DrawMatch(*item);
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  if (const std::optional<LRESULT> answer = AnswerFormMessage(*this, focus_, layout_, window_,
                                                              message, wparam, lparam)) {
    return *answer;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void CorrectionWindow::OnCommand(WORD id, WORD code) {
  if (drawing_) return;
  switch (id) {
    case kSearchId:
      // The search runs once the keystrokes waiting are taken: a timer's
      // message comes only when no other waits, so a search that a newer
      // keystroke has replaced never runs, and typing never falls behind.
      if (code == EN_CHANGE) {
        search_pending_ = true;
        SetTimer(window_, kSearchTimerId, USER_TIMER_MINIMUM, nullptr);
      }
      break;
    case kMatchesId:
      if (code == LBN_SELCHANGE) {
        const LRESULT row = SendMessageW(Control(kMatchesId), LB_GETCURSEL, 0, 0);
        model_.OnSelectionChanged(row == LB_ERR ? std::nullopt
                                                : std::optional<std::size_t>(row));
      }
      break;
    case kRemoveReplyId:
      model_.OnRemoveReply();
      break;
    case kChangeReplyId:
      model_.OnChangeReply();
      break;
    case kRemoveKeyId:
      model_.OnRemoveKey();
      break;
    case kSaveId:
      model_.OnSave();
      break;
    case kCloseId:
    case IDCANCEL:
      model_.OnClose();
      break;
    default:
      break;
  }
}

void CorrectionWindow::DrawMatch(const DRAWITEMSTRUCT& item) {
  if (item.itemID == static_cast<UINT>(-1)) {
    if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
    return;
  }
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool enabled = (item.itemState & ODS_DISABLED) == 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(!enabled  ? COLOR_GRAYTEXT
                                     : selected ? COLOR_HIGHLIGHTTEXT
                                                : COLOR_WINDOWTEXT));
  const bool holds_text = SendMessageW(item.hwndItem, LB_GETITEMDATA, item.itemID, 0) != 0;
  HGDIOBJ old = SelectObject(item.hDC, holds_text ? bold_font_ : font_);
  const auto length = SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0);
  std::wstring text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()))));
  RECT place = item.rcItem;
  place.left += 2;
  DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &place,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(item.hDC, old);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
}

// --- Drawing what the model says ---------------------------------------------

void CorrectionWindow::OpenCorrection() {
  if (window_ == nullptr) return;
  drawing_ = true;
  SetWindowTextW(Control(kSearchId), L"");
  SendMessageW(Control(kMatchesId), LB_RESETCONTENT, 0, 0);
  SendMessageW(Control(kPendingId), LB_RESETCONTENT, 0, 0);
  drawing_ = false;
  focus_back_ = nullptr;
  // At the main window's DPI, beside it.
  FollowDesktop(GetDpiForWindow(chat_.window));
  PlaceBeside(window_, chat_);
  ShowWindow(window_, SW_SHOWNORMAL);
  focus_.Opened(window_, Control(kSearchId));
}

void CorrectionWindow::RaiseCorrection() {
  if (window_ == nullptr) return;
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  SetForegroundWindow(window_);
}

void CorrectionWindow::CloseCorrection() {
  focus_.Hidden();
  if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
}

void CorrectionWindow::SetCorrectionStatus(std::string_view text) {
  SetText(Control(kStatusId), text);
}

void CorrectionWindow::ShowMatches(const std::vector<CorrectionRow>& rows,
                                   std::optional<std::size_t> selected) {
  HWND list = Control(kMatchesId);
  drawing_ = true;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(list, LB_INITSTORAGE, rows.size(), rows.size() * 64 * sizeof(wchar_t));
  int widest = 0;
  for (const CorrectionRow& row : rows) {
    const std::wstring text = Utf8ToWide(row.text);
    const LRESULT index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), row.holds_text ? 1 : 0);
    widest = std::max(widest, matches_widths_.Width(text));
  }
  SendMessageW(list, LB_SETCURSEL, selected ? static_cast<WPARAM>(*selected) : static_cast<WPARAM>(-1),
               0);
  FitScrollWidth(list, widest);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  drawing_ = false;
}

void CorrectionWindow::ShowPending(const std::vector<std::string>& changes) {
  HWND list = Control(kPendingId);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  int widest = 0;
  for (const std::string& change : changes) {
    const std::wstring text = Utf8ToWide(change);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    widest = std::max(widest, pending_widths_.Width(text));
  }
  FitScrollWidth(list, widest);
}

void CorrectionWindow::EnableControls(const CorrectionControls& controls) {
  const struct {
    WORD id;
    bool enabled;
  } kStates[] = {
      {kSearchId, controls.search},          {kMatchesId, controls.matches},
      {kRemoveReplyId, controls.remove_reply}, {kChangeReplyId, controls.change_reply},
      {kRemoveKeyId, controls.remove_key},   {kSaveId, controls.save},
  };
  HWND focus = GetFocus();
  for (const auto& state : kStates) {
    HWND control = Control(state.id);
    // The focus leaves a control greyed out for "Закрыть", and comes back
    // once the control can be used again (the search field after the load).
    if (!state.enabled && control == focus) {
      focus_back_ = control;
      SetFocus(Control(kCloseId));
    }
    EnableWindow(control, state.enabled);
  }
  if (focus_back_ != nullptr && IsWindowEnabled(focus_back_)) {
    if (GetFocus() == Control(kCloseId)) SetFocus(focus_back_);
    focus_back_ = nullptr;
  }
}

std::optional<std::string> CorrectionWindow::AskText(std::string_view title,
                                                     std::string_view question,
                                                     std::string_view text) {
  Question box;
  box.title = title;
  box.text = question;
  box.field = Question::Field::kLine;
  box.line = text;
  box.field_accessible = texts::kReplyTextAccessible;
  box.buttons = {std::string(texts::kOk), std::string(texts::kCancel)};
  const Answer answer = ask_(window_, box);
  if (answer.button != 0u) return std::nullopt;
  return answer.line;
}

bool CorrectionWindow::AskYesNo(std::string_view question) {
  return AskYesNoIn(ask_, window_, texts::kCorrectionTitle, question);
}

CloseChoice CorrectionWindow::AskSaveOnClose(std::string_view question) {
  Question box;
  box.title = texts::kCorrectionTitle;
  box.text = question;
  box.buttons = {std::string(texts::kSaveAnswer), std::string(texts::kDiscardAnswer),
                 std::string(texts::kStayAnswer)};
  const Answer answer = ask_(window_, box);
  if (answer.button == 0u) return CloseChoice::kSave;
  if (answer.button == 1u) return CloseChoice::kDiscard;
  return CloseChoice::kStay;
}

void CorrectionWindow::ShowMessage(std::string_view text) {
  TellIn(ask_, window_, texts::kCorrectionTitle, text);
}

void CorrectionWindow::StartJob(std::shared_ptr<BackgroundJob> job) {
  jobs_.Start(std::move(job));
}

void CorrectionWindow::StartJobTicks(int interval_ms) { StartJobTimer(window_, interval_ms); }

void CorrectionWindow::StopJobTicks() { StopJobTimer(window_); }

void CorrectionWindow::KnowledgeCorrected() {
  PostMessageW(chat_.window, kKnowledgeChangedMessage, 0, 0);
}

}  // namespace besedka
