// The window "Найти и исправить" as a view of the correction model, under
// Wine: the search typed, the matches listed with the marked rows in bold,
// replies removed and changed through its buttons and saved to the
// knowledge file on disk; and the save refused when the file changed
// meanwhile, with nothing learned meanwhile lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "knowledge_harness.h"

namespace besedka::win32_test {
namespace {

namespace texts = window_texts;
using Window = CorrectionWindow;

std::vector<std::wstring> ListItems(HWND list) {
  std::vector<std::wstring> items;
  const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()))));
    items.push_back(text);
  }
  return items;
}

// The window open on the knowledge base, loaded, with text searched.
struct CorrectionHarness : KnowledgeHarness {
  CorrectionHarness() {
    Show();
    Command(kFindAndCorrectCommand);
    EXPECT_TRUE(PumpUntil([this] { return Model().CurrentStep() == CorrectionModel::Step::kReady; }))
        << "the knowledge never loaded";
  }
  CorrectionModel& Model() { return Correction().Model(); }
  HWND Control(WORD id) { return Correction().Control(id); }

  // The row of the list that shows text (UTF-8), selected as a click does.
  void Select(const std::string& row_text) {
    const std::vector<std::wstring> rows = ListItems(Control(Window::kMatchesId));
    const auto row = std::find(rows.begin(), rows.end(), Utf8ToWide(row_text));
    ASSERT_NE(row, rows.end()) << row_text;
    HWND list = Control(Window::kMatchesId);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row - rows.begin()), 0);
    SendMessageW(Correction().Handle(), WM_COMMAND, MAKEWPARAM(Window::kMatchesId, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  }
  void Click(WORD button) {
    ASSERT_TRUE(IsWindowEnabled(Control(button)));
    SendMessageW(Control(button), BM_CLICK, 0, 0);
  }
  bool SaveEnds() {
    return PumpUntil([this] { return Model().CurrentStep() != CorrectionModel::Step::kSaving; });
  }
};

std::string Reply(std::string_view text) { return texts::Fill(texts::kReplyRow, {text}); }

TEST(CorrectionWindowTest, ListsTheMatchesOfTheSearchWithTheMarkedRowsInBold) {
  CorrectionHarness h;
  HWND search = h.Control(Window::kSearchId);
  EXPECT_EQ(GetFocus(), search);
  EXPECT_EQ(TextOf(h.Control(Window::kStatusId)), Wide(texts::kSearchHint));

  h.TypeSearch(L"глупость");
  HWND matches = h.Control(Window::kMatchesId);
  EXPECT_EQ(ListItems(matches),
            (std::vector<std::wstring>{Wide(texts::Fill(texts::kKeyRow, {"КАК У ТЕБЯ ДЕЛА?"})),
                                       Wide(Reply("Хорошо.")), Wide(Reply("Глупость какая.")),
                                       Wide(Reply("Отлично!"))}));
  // Only the row holding the text is drawn bold.
  const std::vector<CorrectionRow>& rows = h.Model().Rows();
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(SendMessageW(matches, LB_GETITEMDATA, i, 0) != 0, rows[i].holds_text) << i;
  }
  EXPECT_TRUE(rows[2].holds_text);
  EXPECT_EQ(TextOf(h.Control(Window::kStatusId)), Wide(texts::Fill(texts::kFoundKeys, {"1"})));
  // Nothing selected yet: only the search, the list and "Закрыть".
  for (WORD id : {Window::kRemoveReplyId, Window::kChangeReplyId, Window::kRemoveKeyId,
                  Window::kSaveId}) {
    EXPECT_FALSE(IsWindowEnabled(h.Control(id))) << id;
  }
  EXPECT_TRUE(IsWindowEnabled(h.Control(Window::kCloseId)));
}

// Keystrokes that came while the window was busy are all taken before the
// search runs, once, for the text they make: a search that a newer
// keystroke has replaced never runs, so typing never falls behind.
TEST(CorrectionWindowTest, KeystrokesWaitingAreTakenBeforeOneSearchRuns) {
  CorrectionHarness h;
  const std::size_t before = h.Correction().SearchesRun();
  for (wchar_t letter : std::wstring_view(L"глупость")) {
    PostMessageW(h.Control(Window::kSearchId), WM_CHAR, letter, 1);
  }
  ASSERT_TRUE(h.PumpUntil([&] { return h.Correction().SearchesRun() > before; }));
  h.PumpUntil([] { return false; }, 5);
  EXPECT_EQ(h.Correction().SearchesRun(), before + 1);
  EXPECT_EQ(TextOf(h.Control(Window::kStatusId)), Wide(texts::Fill(texts::kFoundKeys, {"1"})));
  EXPECT_EQ(ListItems(h.Control(Window::kMatchesId)).size(), 4u);
}

TEST(CorrectionWindowTest, RemovesAndChangesRepliesAndSavesThem) {
  CorrectionHarness h;
  h.TypeSearch(L"как у тебя");

  h.Select(Reply("Глупость какая."));
  h.Click(Window::kRemoveReplyId);
  EXPECT_EQ(ListItems(h.Control(Window::kPendingId)),
            (std::vector<std::wstring>{Wide(texts::Fill(
                texts::kPendingRemoveReply, {"Глупость какая.", "КАК У ТЕБЯ ДЕЛА?"}))}));

  h.Select(Reply("Хорошо."));
  h.questions.answers.push_back(Answer{0, "Хорошо, спасибо.", {}});
  h.Click(Window::kChangeReplyId);
  ASSERT_EQ(h.questions.asked.size(), 1u);
  const Question& asked = h.questions.asked[0];
  EXPECT_EQ(asked.title, texts::kChangeReplyTitle);
  EXPECT_EQ(asked.field, Question::Field::kLine);
  EXPECT_EQ(asked.line, "Хорошо.");
  EXPECT_EQ(h.questions.owners[0], h.Correction().Handle());
  EXPECT_EQ(ListItems(h.Control(Window::kPendingId)).size(), 2u);

  h.Click(Window::kSaveId);
  ASSERT_TRUE(h.SaveEnds()) << "the save never ended";
  EXPECT_EQ(TextOf(h.Control(Window::kStatusId)), Wide(texts::kSaved));
  EXPECT_TRUE(ListItems(h.Control(Window::kPendingId)).empty());
  EXPECT_EQ(h.KnowledgeLines(),
            (std::vector<std::string>{"СЛОВА", "КАК У ТЕБЯ ДЕЛА?^Хорошо, спасибо.;Отлично!;",
                                      "ЧТО ТЫ ДЕЛАЕШЬ СЕГОДНЯ?^Читаю книгу.;"}));
}

TEST(CorrectionWindowTest, ASaveAfterTheFileChangedWritesNothingAndShowsTheChangesAgain) {
  CorrectionHarness h;
  h.TypeSearch(L"как у тебя");
  h.Select(Reply("Глупость какая."));
  h.Click(Window::kRemoveReplyId);

  // Meanwhile the chat learned a phrase.
  const std::string learned = "МЫ ТОЛЬКО ЧТО ЭТО ВЫУЧИЛИ^Вот так.;";
  std::vector<std::string> meanwhile = KnowledgeBase().files().at("Words.Dat");
  meanwhile.push_back(learned);
  h.WriteFile("Base/Words.Dat",
              test_support::CrLfLines(test_support::W({meanwhile[0], meanwhile[1], meanwhile[2],
                                                       meanwhile[3]})));

  h.Click(Window::kSaveId);
  ASSERT_TRUE(h.SaveEnds()) << "the save never ended";
  ASSERT_EQ(h.questions.asked.size(), 1u);
  EXPECT_EQ(h.questions.asked[0].text, texts::kChangedMeanwhile);
  EXPECT_EQ(h.KnowledgeLines(), meanwhile) << "nothing written";
  // The change shown again, to be saved again.
  EXPECT_EQ(ListItems(h.Control(Window::kPendingId)).size(), 1u);
  EXPECT_TRUE(IsWindowEnabled(h.Control(Window::kSaveId)));

  h.Click(Window::kSaveId);
  ASSERT_TRUE(h.SaveEnds());
  EXPECT_EQ(TextOf(h.Control(Window::kStatusId)), Wide(texts::kSaved));
  EXPECT_EQ(h.KnowledgeLines(),
            (std::vector<std::string>{"СЛОВА", "КАК У ТЕБЯ ДЕЛА?^Хорошо.;Отлично!;",
                                      "ЧТО ТЫ ДЕЛАЕШЬ СЕГОДНЯ?^Читаю книгу.;", learned}));
}

TEST(CorrectionWindowTest, ClosingWithChangesAsksAndEscapeStays) {
  CorrectionHarness h;
  h.TypeSearch(L"как у тебя");
  h.Select(Reply("Отлично!"));
  h.Click(Window::kRemoveReplyId);

  // The question closed with Escape: the window stays, with its change.
  PressKey(h.Control(Window::kSearchId), VK_ESCAPE);
  Pump(h.window.get());
  ASSERT_EQ(h.questions.asked.size(), 1u);
  EXPECT_EQ(h.questions.asked[0].text, texts::Fill(texts::kUnsavedQuestion, {"1"}));
  EXPECT_EQ(h.questions.asked[0].buttons,
            (std::vector<std::string>{std::string(texts::kSaveAnswer),
                                      std::string(texts::kDiscardAnswer),
                                      std::string(texts::kStayAnswer)}));
  EXPECT_TRUE(IsWindowVisible(h.Correction().Handle()));
  EXPECT_EQ(ListItems(h.Control(Window::kPendingId)).size(), 1u);

  // "Не сохранять": closed, nothing written.
  const std::string before = h.Bytes("Base/Words.Dat");
  h.questions.answers.push_back(Pressed(1));
  h.Click(Window::kCloseId);
  EXPECT_FALSE(IsWindowVisible(h.Correction().Handle()));
  EXPECT_EQ(h.Bytes("Base/Words.Dat"), before);
}

bool ShowsHorizontalScrollBar(HWND list) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  GetScrollBarInfo(list, OBJID_HSCROLL, &info);
  return (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) == 0;
}

// A horizontal scroll bar only where a row is wider than its list.
TEST(CorrectionWindowTest, ListsScrollSidewaysOnlyWhenARowIsWiderThanThem) {
  CorrectionHarness h;
  HWND matches = h.Control(Window::kMatchesId);
  HWND pending = h.Control(Window::kPendingId);
  EXPECT_FALSE(ShowsHorizontalScrollBar(matches));
  EXPECT_FALSE(ShowsHorizontalScrollBar(pending));

  h.TypeSearch(L"как у тебя");
  ASSERT_GT(SendMessageW(matches, LB_GETCOUNT, 0, 0), 0);
  EXPECT_FALSE(ShowsHorizontalScrollBar(matches)) << "every row fits";
  // A reply wider than the list, as the change gives it.
  h.Select(Reply("Хорошо."));
  h.questions.answers.push_back(
      Answer{0, std::string(120, 'a') + " - очень длинный ответ, шире списка.", {}});
  h.Click(Window::kChangeReplyId);
  EXPECT_TRUE(ShowsHorizontalScrollBar(matches));
  EXPECT_TRUE(ShowsHorizontalScrollBar(pending));
}

}  // namespace
}  // namespace besedka::win32_test
