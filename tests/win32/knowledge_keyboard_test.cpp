// The knowledge windows and their question boxes from the keyboard and for
// screen readers, under Wine: Tab reaches every control that can be used,
// Escape closes each window and each box, every control carries its
// Russian accessible name.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "knowledge_harness.h"

namespace besedka::win32_test {
namespace {

namespace texts = window_texts;
using Window = CorrectionWindow;

// The controls the focus visits, from the one that has it, pressing Tab
// as many times as there are controls and once more: the whole round.
std::set<HWND> TabRound(KnowledgeHarness& h, HWND parent) {
  std::set<HWND> visited;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    PressKey(GetFocus(), VK_TAB);
    Pump(h.window.get());
    visited.insert(GetFocus());
  }
  return visited;
}

std::wstring AccessibleName(HWND control) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object)))) {
    return L"";
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring text;
  if (SUCCEEDED(object->get_accName(self, &name)) && name != nullptr) {
    text.assign(name, SysStringLen(name));
    SysFreeString(name);
  }
  object->Release();
  return text;
}

TEST(KnowledgeKeyboardTest, TabGoesRoundTheTeachingWindowAndEscapeClosesIt) {
  KnowledgeHarness h;
  h.Show();
  h.chosen = {h.WriteFile("dialogue.txt", kSmallDialogue)};
  h.Command(kTeachFromFileCommand);
  TeachingWindow& teaching = h.Teaching();
  ASSERT_TRUE(h.PumpUntil(
      [&] { return teaching.Model().CurrentStep() == TeachingModel::Step::kEnded; }));
  EXPECT_EQ(TabRound(h, teaching.Handle()), (std::set<HWND>{teaching.Result(), teaching.Button()}));

  PressKey(GetFocus(), VK_ESCAPE);
  Pump(h.window.get());
  EXPECT_FALSE(IsWindowVisible(teaching.Handle()));
}

TEST(KnowledgeKeyboardTest, TabGoesRoundTheCorrectionWindowAndEscapeClosesIt) {
  KnowledgeHarness h;
  h.Show();
  CorrectionWindow& correction = h.OpenCorrection();
  HWND search = correction.Control(Window::kSearchId);
  HWND matches = correction.Control(Window::kMatchesId);
  ASSERT_EQ(GetFocus(), search);
  h.TypeSearch(L"как у тебя");

  // "Совпа&дения:" leads to the list; Down selects its first reply row.
  PostMessageW(search, WM_SYSCHAR, L'д', 1 << 29);
  Pump(h.window.get());
  ASSERT_EQ(GetFocus(), matches) << GetDlgCtrlID(GetFocus());
  PressKey(matches, VK_DOWN);
  PressKey(matches, VK_DOWN);
  Pump(h.window.get());
  ASSERT_TRUE(IsWindowEnabled(correction.Control(Window::kRemoveReplyId)));
  // A change waits, so that "Сохранить" can be used too.
  SendMessageW(correction.Control(Window::kRemoveReplyId), BM_CLICK, 0, 0);
  PressKey(matches, VK_DOWN);
  Pump(h.window.get());
  SetFocus(search);

  EXPECT_EQ(TabRound(h, correction.Handle()),
            (std::set<HWND>{search, matches, correction.Control(Window::kRemoveReplyId),
                            correction.Control(Window::kChangeReplyId),
                            correction.Control(Window::kRemoveKeyId),
                            correction.Control(Window::kSaveId),
                            correction.Control(Window::kPendingId),
                            correction.Control(Window::kCloseId)}));

  // Escape asks about the change; "Не сохранять" closes.
  h.questions.answers.push_back(Pressed(1));
  PressKey(GetFocus(), VK_ESCAPE);
  Pump(h.window.get());
  ASSERT_EQ(h.questions.asked.size(), 1u);
  EXPECT_FALSE(IsWindowVisible(correction.Handle()));
}

TEST(KnowledgeKeyboardTest, EveryControlCarriesItsRussianName) {
  OleInitialize(nullptr);
  {
    KnowledgeHarness h;
    h.Show();
    TeachingWindow& teaching = h.Teaching();
    CorrectionWindow& correction = h.Correction();
    const struct {
      HWND control;
      texts::AccessibleText accessible;
    } kControls[] = {
        {teaching.Stage(), texts::kTeachingStageAccessible},
        {teaching.Progress(), texts::kTeachingProgressAccessible},
        {teaching.Result(), texts::kTeachingResultAccessible},
        {teaching.Button(), texts::kTeachingCancelAccessible},
        {correction.Control(Window::kSearchId), texts::kSearchAccessible},
        {correction.Control(Window::kMatchesId), texts::kMatchesAccessible},
        {correction.Control(Window::kPendingId), texts::kPendingAccessible},
        {correction.Control(Window::kRemoveReplyId), texts::kRemoveReplyAccessible},
        {correction.Control(Window::kChangeReplyId), texts::kChangeReplyAccessible},
        {correction.Control(Window::kRemoveKeyId), texts::kRemoveKeyAccessible},
        {correction.Control(Window::kSaveId), texts::kSaveAccessible},
        {correction.Control(Window::kCloseId), texts::kCorrectionCloseAccessible},
        {correction.Control(Window::kStatusId), texts::kCorrectionStatusAccessible},
    };
    for (const auto& control : kControls) {
      EXPECT_EQ(AccessibleName(control.control), Wide(control.accessible.name))
          << control.accessible.name;
    }
    // The button's name follows its caption once the run has ended.
    teaching.OpenTeaching();
    teaching.ShowTeachingResult("итог");
    EXPECT_EQ(AccessibleName(teaching.Button()), Wide(texts::kTeachingCloseAccessible.name));
    teaching.CloseTeaching();
  }
  OleUninitialize();
}

// --- The question boxes themselves ----------------------------------------------

// Works a question box from a thread timer while it runs its own loop:
// notes the focus and the field, goes round it with Tab, then presses the
// closing keys. A box that does not close is closed after a bounded number
// of ticks, and the test fails instead of hanging.
class BoxRobot {
 public:
  explicit BoxRobot(std::vector<WORD> closing_keys) : closing_keys_(std::move(closing_keys)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 10, &BoxRobot::Tick);
  }
  ~BoxRobot() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }

  HWND box = nullptr;
  HWND field = nullptr;
  HWND first_focus = nullptr;
  std::set<HWND> tab_round;
  std::wstring field_name;
  DWORD field_selection = 0;
  LRESULT field_first_shown = -1;  // of a line, the first character in view
  LRESULT field_choice = LB_ERR;
  bool forced_closed = false;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (current_ != nullptr) current_->Step();
  }
  void Step() {
    ++ticks_;
    if (ticks_ > 500) {
      if (box != nullptr && !forced_closed) {
        forced_closed = true;
        PostMessageW(box, WM_CLOSE, 0, 0);
      }
      return;
    }
    if (box == nullptr) {
      box = FindWindowW(kQuestionBoxClass, nullptr);
      if (box == nullptr || !IsWindowVisible(box)) {
        box = nullptr;
        return;
      }
      first_focus = GetFocus();
      field = GetDlgItem(box, kQuestionFieldId);
      if (field != nullptr) {
        field_name = AccessibleName(field);
        field_selection = static_cast<DWORD>(SendMessageW(field, EM_GETSEL, 0, 0));
        field_first_shown = SendMessageW(field, EM_GETFIRSTVISIBLELINE, 0, 0);
        field_choice = SendMessageW(field, LB_GETCURSEL, 0, 0);
      }
      for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
           child = GetWindow(child, GW_HWNDNEXT)) {
        ++tabs_left_;
      }
      PressKey(first_focus, VK_TAB);
      return;
    }
    // Round with Tab until the focus is back where it began.
    if (tabs_left_ > 0) {
      tab_round.insert(GetFocus());
      --tabs_left_;
      if (GetFocus() == first_focus) {
        tabs_left_ = 0;
      } else {
        PressKey(GetFocus(), VK_TAB);
        return;
      }
    }
    if (!closing_keys_.empty()) {
      PressKey(GetFocus(), closing_keys_.front());
      closing_keys_.erase(closing_keys_.begin());
    }
  }

  static inline BoxRobot* current_ = nullptr;
  std::vector<WORD> closing_keys_;
  UINT_PTR timer_ = 0;
  int ticks_ = 0;
  int tabs_left_ = 0;
};

Question LineQuestion() {
  Question question;
  question.title = texts::kChangeReplyTitle;
  question.text = texts::Fill(texts::kChangeReplyQuestion, {"КАК ДЕЛА?"});
  question.field = Question::Field::kLine;
  // Longer than the field: it opens showing the start.
  question.line = "Хорошо, спасибо! А у тебя как дела, что нового и куда ты поедешь летом?";
  question.field_accessible = texts::kReplyTextAccessible;
  question.buttons = {std::string(texts::kOk), std::string(texts::kCancel)};
  return question;
}

Question ListQuestion() {
  Question question;
  question.title = texts::kSpeakerTitle;
  question.text = texts::kSpeakerQuestion;
  question.field = Question::Field::kList;
  question.choices = {"Оля (сообщений: 4)", "Костя (сообщений: 3)", std::string(texts::kEveryone)};
  question.field_accessible = texts::kSpeakerListAccessible;
  question.buttons = {std::string(texts::kSpeakerTeach), std::string(texts::kCancel)};
  return question;
}

Question ButtonsQuestion(std::vector<std::string> buttons) {
  Question question;
  question.title = texts::kCorrectionTitle;
  question.text = texts::Fill(texts::kUnsavedQuestion, {"2"});
  question.buttons = std::move(buttons);
  return question;
}

TEST(QuestionBoxTest, TabGoesRoundEachBoxAndItsKeysAnswer) {
  OleInitialize(nullptr);
  {
    KnowledgeHarness h;
    h.Show();
    const struct {
      const char* name;
      Question question;
      std::vector<WORD> keys;
      std::optional<std::size_t> button;
      std::optional<std::size_t> choice;
    } kCases[] = {
        {"yes or no, Escape", ButtonsQuestion({std::string(texts::kYes), std::string(texts::kNo)}),
         {VK_ESCAPE}, std::nullopt, std::nullopt},
        {"save on close, Escape",
         ButtonsQuestion({std::string(texts::kSaveAnswer), std::string(texts::kDiscardAnswer),
                          std::string(texts::kStayAnswer)}),
         {VK_ESCAPE}, std::nullopt, std::nullopt},
        {"message, Enter", ButtonsQuestion({std::string(texts::kOk)}), {VK_RETURN}, 0,
         std::nullopt},
        {"line, Escape", LineQuestion(), {VK_ESCAPE}, std::nullopt, std::nullopt},
        {"list, Escape", ListQuestion(), {VK_ESCAPE}, std::nullopt, 0},
        {"list, Down and Enter", ListQuestion(), {VK_DOWN, VK_RETURN}, 0, 1},
    };
    for (const auto& example : kCases) {
      SCOPED_TRACE(example.name);
      const Question& question = example.question;
      Answer answer;
      BoxRobot robot(example.keys);
      answer = AskInBox(h.window->Handle(), question);
      ASSERT_FALSE(robot.forced_closed) << "the keys did not close the box";
      ASSERT_NE(robot.box, nullptr);
      EXPECT_FALSE(IsWindow(robot.box));
      EXPECT_EQ(answer.button, example.button);
      EXPECT_TRUE(IsWindowEnabled(h.window->Handle())) << "the owner is enabled again";

      // Every control that takes the focus: the field, then each button.
      std::size_t expected_stops = question.buttons.size();
      if (question.field != Question::Field::kNone) {
        ++expected_stops;
        EXPECT_EQ(robot.first_focus, robot.field);
        EXPECT_EQ(robot.field_name, Wide(question.field_accessible.name));
      }
      EXPECT_EQ(robot.tab_round.size(), expected_stops);
      if (question.field == Question::Field::kLine) {
        // The text selected whole, to be typed over.
        EXPECT_EQ(LOWORD(robot.field_selection), 0);
        EXPECT_EQ(HIWORD(robot.field_selection), Wide(question.line).size());
        EXPECT_EQ(robot.field_first_shown, 0) << "opened scrolled";
        EXPECT_EQ(answer.line, question.line);
      }
      if (question.field == Question::Field::kList) {
        EXPECT_EQ(robot.field_choice, 0) << "the first chosen at first";
        if (example.button) {
          EXPECT_EQ(answer.choice, example.choice);
        }
      }
    }
  }
  OleUninitialize();
}

}  // namespace
}  // namespace besedka::win32_test
