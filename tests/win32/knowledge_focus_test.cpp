// The keyboard focus of the knowledge windows and their question boxes,
// under Wine, with input through the system's queue as the keyboard and
// the mouse give it: a window opens active and takes the keys at once; the
// activation that a window manager hands back to the main window a moment
// later comes back, a click of the person's does not; a box asked again
// after a refusal has its field focused and selected, to be typed over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "knowledge_harness.h"

namespace besedka::win32_test {
namespace {

namespace texts = window_texts;
using Window = CorrectionWindow;

TEST(KnowledgeFocusTest, TheTeachingWindowOpensActiveAndTakesTheKeysAtOnce) {
  KnowledgeHarness h;
  h.Show();
  h.chosen = {h.WriteFile("long.txt", LongDialogue())};
  const std::string before = h.Bytes("Base/Words.Dat");

  h.Command(kTeachFromFileCommand);
  TeachingWindow& teaching = h.Teaching();
  EXPECT_EQ(GetForegroundWindow(), teaching.Handle());
  EXPECT_EQ(GetActiveWindow(), teaching.Handle());
  EXPECT_EQ(GetFocus(), teaching.Button());

  // Typed during the run: nothing reaches the chat's input line; Escape
  // cancels.
  TypeInput(L"абв");
  PressKeyInput(VK_ESCAPE);
  ASSERT_TRUE(h.PumpUntil(
      [&] { return teaching.Model().CurrentStep() == TeachingModel::Step::kEnded; }));
  EXPECT_EQ(TextOf(teaching.Result()), Wide(texts::kTeachingCancelled));
  EXPECT_EQ(h.Bytes("Base/Words.Dat"), before);
  EXPECT_EQ(TextOf(h.window->InputLine()), L"");
}

TEST(KnowledgeFocusTest, TheWindowManagersMoveIsUndoneAndThePersonsClickIsNot) {
  const struct {
    const char* name;
    bool click;
  } kCases[] = {{"the window manager activates the main window", false},
                {"the person clicks the main window", true}};
  for (const auto& example : kCases) {
    SCOPED_TRACE(example.name);
    KnowledgeHarness h;
    h.Show();
    CorrectionWindow& correction = h.OpenCorrection();
    HWND search = correction.Control(Window::kSearchId);
    ASSERT_EQ(GetForegroundWindow(), correction.Handle());
    // The chat uncovered, to be clicked.
    SetWindowPos(correction.Handle(), nullptr, 700, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(h.window->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    if (example.click) {
      ClickInput(h.window->ChatView());
    } else {
      SetForegroundWindow(h.window->Handle());
    }
    Pump(h.window.get(), 400);
    if (example.click) {
      EXPECT_EQ(GetForegroundWindow(), h.window->Handle());
    } else {
      EXPECT_EQ(GetForegroundWindow(), correction.Handle());
      EXPECT_EQ(GetFocus(), search) << "the focus back where it was";
    }
  }
}

// Works the question boxes as they come, each running its own loop: a
// thread timer gives each new box, once active, to the next step. A box
// that no step answers is closed after a bounded wait, and the test fails
// instead of hanging.
class BoxHand {
 public:
  using Step = std::function<void(HWND box)>;
  explicit BoxHand(std::vector<Step> steps) : steps_(std::move(steps)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 20, &BoxHand::Tick);
  }
  ~BoxHand() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  std::size_t Answered() const { return next_; }
  bool forced_closed = false;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (current_ != nullptr && !current_->busy_) current_->Look();
  }
  void Look() {
    HWND box = FindWindowW(kQuestionBoxClass, nullptr);
    if (box == nullptr || !IsWindowVisible(box)) return;
    // A box answered that stays, one no step is left for, one never active.
    const bool waiting = box == last_ || next_ >= steps_.size() || GetForegroundWindow() != box;
    if (waiting) {
      if (++ticks_ > 250 && !forced_closed) {
        forced_closed = true;
        PostMessageW(box, WM_CLOSE, 0, 0);
      }
      return;
    }
    last_ = box;
    ticks_ = 0;
    busy_ = true;
    steps_[next_++](box);
    busy_ = false;
  }

  static inline BoxHand* current_ = nullptr;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  HWND last_ = nullptr;
  UINT_PTR timer_ = 0;
  int ticks_ = 0;
  bool busy_ = false;
};

// What the field of a box shows: its text, whether it has the focus and
// whether the text is selected whole.
struct FieldState {
  std::wstring text;
  bool focused = false;
  bool selected_whole = false;
};
FieldState FieldOf(HWND box) {
  HWND field = GetDlgItem(box, kQuestionFieldId);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const std::wstring text = TextOf(field);
  return {text, GetFocus() == field, start == 0 && end == text.size()};
}

TEST(KnowledgeFocusTest, TheFieldAskedAgainAfterARefusalIsFocusedAndTypedOver) {
  KnowledgeHarness h;
  h.real_boxes = true;
  h.Show();
  CorrectionWindow& correction = h.OpenCorrection();
  h.TypeSearch(L"как у тебя");
  HWND matches = correction.Control(Window::kMatchesId);
  // The row of the reply "Хорошо." under the key.
  SendMessageW(matches, LB_SETCURSEL, 1, 0);
  SendMessageW(correction.Handle(), WM_COMMAND, MAKEWPARAM(Window::kMatchesId, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(matches));

  FieldState first;
  FieldState asked_again;
  FieldState after_the_move;
  std::wstring refusal;
  BoxHand hand({
      [&](HWND box) {
        first = FieldOf(box);
        TypeInput(L"а;б");
        PressKeyInput(VK_RETURN);
      },
      [&](HWND box) {
        refusal = TextOf(GetDlgItem(box, kQuestionTextId));
        PressKeyInput(VK_RETURN);
      },
      [&](HWND box) {
        asked_again = FieldOf(box);
        // The window manager activates the main window a moment after the
        // box was shown, as an X window manager does under Wine.
        SetForegroundWindow(h.window->Handle());
        for (int round = 0; round < 100 && GetForegroundWindow() != box; ++round) {
          Pump(nullptr, 10);
        }
        after_the_move = FieldOf(box);
        TypeInput(L"Новый ответ.");
        PressKeyInput(VK_RETURN);
      },
  });
  SendMessageW(correction.Control(Window::kChangeReplyId), BM_CLICK, 0, 0);
  Pump(h.window.get(), 20);
  ASSERT_FALSE(hand.forced_closed) << "a box was left unanswered";
  ASSERT_EQ(hand.Answered(), 3u);

  EXPECT_EQ(first.text, L"Хорошо.");
  EXPECT_TRUE(first.focused);
  EXPECT_TRUE(first.selected_whole);
  EXPECT_EQ(refusal, Wide(texts::kReplySeparator));
  for (const FieldState* field : {&asked_again, &after_the_move}) {
    EXPECT_EQ(field->text, L"а;б");
    EXPECT_TRUE(field->focused);
    EXPECT_TRUE(field->selected_whole);
  }
  // What was typed replaced the text: the change waits to be saved.
  HWND pending = correction.Control(Window::kPendingId);
  ASSERT_EQ(SendMessageW(pending, LB_GETCOUNT, 0, 0), 1);
  std::wstring change(static_cast<std::size_t>(SendMessageW(pending, LB_GETTEXTLEN, 0, 0)) + 1,
                      L'\0');
  change.resize(static_cast<std::size_t>(
      SendMessageW(pending, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(change.data()))));
  EXPECT_NE(change.find(L"Новый ответ."), std::wstring::npos) << WideToUtf8(change);
  EXPECT_EQ(change.find(L"а;б"), std::wstring::npos) << WideToUtf8(change);
}

}  // namespace
}  // namespace besedka::win32_test
