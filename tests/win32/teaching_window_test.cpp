// The teaching window as a view of the teaching model, under Wine: files
// chosen in the menu or dropped onto the window taught into the knowledge
// file on disk, the progress and the result drawn, a cancel that writes
// nothing. The steps themselves are the model's, tested without a window.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "knowledge_harness.h"

namespace besedka::win32_test {
namespace {

namespace texts = window_texts;

bool Visible(HWND window) { return IsWindowVisible(window) != FALSE; }

// A drop of paths, as the shell posts it: a DROPFILES header, then the
// wide paths one after another, each ended by a NUL, and one more NUL.
HDROP DropOf(const std::vector<std::string>& paths) {
  std::wstring names;
  for (const std::string& path : paths) names += Utf8ToWide(path) + L'\0';
  names += L'\0';
  const std::size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST(TeachingWindowTest, TeachesTheChosenFileAndShowsTheSummary) {
  KnowledgeHarness h;
  h.Show();
  h.chosen = {h.WriteFile("dialogue.txt", kSmallDialogue)};
  const std::string before = h.Bytes("Base/Words.Dat");

  h.Command(kTeachFromFileCommand);
  TeachingWindow& teaching = h.Teaching();
  ASSERT_TRUE(Visible(teaching.Handle()));
  EXPECT_EQ(TextOf(teaching.Handle()), Wide(texts::kTeachingTitle));
  // The run under way: what is being done, the bar, "Отмена".
  EXPECT_EQ(TextOf(teaching.Stage()), Wide(texts::Fill(texts::kReadingFile, {"dialogue.txt"})));
  EXPECT_TRUE(Visible(teaching.Progress()));
  EXPECT_FALSE(Visible(teaching.Result()));
  EXPECT_EQ(TextOf(teaching.Button()), Wide(texts::kTeachingCancel));

  ASSERT_TRUE(h.PumpUntil(
      [&] { return teaching.Model().CurrentStep() == TeachingModel::Step::kEnded; }))
      << "the run never ended";
  EXPECT_TRUE(h.questions.asked.empty()) << "a dialogue names nobody: no question";

  // The summary in place of the progress, "Закрыть" with the focus.
  EXPECT_FALSE(Visible(teaching.Progress()));
  ASSERT_TRUE(Visible(teaching.Result()));
  const std::wstring summary = TextOf(teaching.Result());
  EXPECT_EQ(summary.rfind(Wide(texts::kTaught) + L"\r\n", 0), 0u) << WideToUtf8(summary);
  EXPECT_NE(summary.find(Wide(texts::Fill(texts::kKeysAdded, {"1"}))), std::wstring::npos);
  EXPECT_NE(summary.find(Wide(texts::Fill(texts::kRepliesAdded, {"1"}))), std::wstring::npos);
  EXPECT_TRUE((GetWindowLongPtrW(teaching.Result(), GWL_STYLE) & ES_READONLY) != 0);
  EXPECT_EQ(TextOf(teaching.Button()), Wide(texts::kTeachingClose));
  EXPECT_TRUE(IsWindowEnabled(teaching.Button()));
  EXPECT_EQ(GetFocus(), teaching.Button());

  // The knowledge file on disk has the new key and its reply, and the
  // status bar counts it.
  EXPECT_NE(h.Bytes("Base/Words.Dat"), before);
  const std::vector<std::string> lines = h.KnowledgeLines();
  ASSERT_EQ(lines.size(), 4u);
  ASSERT_TRUE(h.PumpUntil([&] {
    return PanelText(h.window->StatusBar(), 1) == Wide(std::string(texts::kLearnedCountLabel) + "3");
  })) << WideToUtf8(PanelText(h.window->StatusBar(), 1));
  EXPECT_EQ(lines[3], "КУДА ТЫ ПОЕДЕШЬ ЭТИМ ЛЕТОМ^На море, к бабушке в Анапу.;");

  // "Закрыть" closes it; the conversation window stays.
  SendMessageW(teaching.Button(), BM_CLICK, 0, 0);
  EXPECT_FALSE(Visible(teaching.Handle()));
  EXPECT_TRUE(Visible(h.window->Handle()));
}

// A Telegram export names its people: the window asks whom to teach from,
// in a list with everybody last, the first chosen at first; the answer
// decides what is taught, and a question closed with Escape teaches nothing.
TEST(TeachingWindowTest, AsksWhomToTeachFromATelegramExport) {
  std::ifstream fixture(std::string(BESEDKA_SOURCE_DIR) +
                            "/tests/knowledge/fixtures/telegram_chat.json",
                        std::ios::binary);
  const std::string export_json((std::istreambuf_iterator<char>(fixture)),
                                std::istreambuf_iterator<char>());
  ASSERT_FALSE(export_json.empty());
  const struct {
    const char* name;
    Answer answer;
  } kCases[] = {
      {"the first person", Answer{0, {}, 1}},
      {"everybody", Answer{0, {}, 0}},
      {"Escape", Answer{}},
  };
  std::vector<std::size_t> lines_after;
  for (const auto& example : kCases) {
    SCOPED_TRACE(example.name);
    KnowledgeHarness h;
    h.Show();
    h.chosen = {h.WriteFile("result.json", export_json)};
    const std::string before = h.Bytes("Base/Words.Dat");
    h.questions.answers.push_back(example.answer);
    h.Command(kTeachFromFileCommand);
    TeachingModel& model = h.Teaching().Model();
    ASSERT_TRUE(h.PumpUntil([&] { return model.CurrentStep() == TeachingModel::Step::kEnded; }));

    ASSERT_EQ(h.questions.asked.size(), 1u);
    const Question& question = h.questions.asked[0];
    EXPECT_EQ(question.title, texts::kSpeakerTitle);
    EXPECT_EQ(question.field, Question::Field::kList);
    ASSERT_EQ(question.choices.size(), 3u);
    EXPECT_EQ(question.choices[0], texts::kEveryone);
    EXPECT_EQ(question.field_accessible.name, texts::kSpeakerListAccessible.name);
    EXPECT_EQ(question.buttons, (std::vector<std::string>{std::string(texts::kSpeakerTeach),
                                                          std::string(texts::kCancel)}));
    EXPECT_EQ(h.questions.owners[0], h.Teaching().Handle());

    if (!example.answer.button) {
      EXPECT_EQ(TextOf(h.Teaching().Result()), Wide(texts::kTeachingCancelled));
      EXPECT_EQ(h.Bytes("Base/Words.Dat"), before);
    } else {
      EXPECT_EQ(TextOf(h.Teaching().Result()).rfind(Wide(texts::kTaught), 0), 0u);
      lines_after.push_back(h.KnowledgeLines().size());
    }
  }
  // Everybody's answers teach more keys than one person's.
  ASSERT_EQ(lines_after.size(), 2u);
  EXPECT_LT(lines_after[0], lines_after[1]);
}

TEST(TeachingWindowTest, EscapeWhileReadingCancelsAndWritesNothing) {
  KnowledgeHarness h;
  h.Show();
  h.chosen = {h.WriteFile("dialogue.txt", kSmallDialogue)};
  const std::string before = h.Bytes("Base/Words.Dat");

  h.Command(kTeachFromFileCommand);
  TeachingWindow& teaching = h.Teaching();
  ASSERT_TRUE(Visible(teaching.Handle()));
  // Escape comes before the first tick of the job timer: the model hears of
  // the cancel before it hears that the reading has finished.
  PressKey(teaching.Button(), VK_ESCAPE);
  ASSERT_TRUE(h.PumpUntil(
      [&] { return teaching.Model().CurrentStep() == TeachingModel::Step::kEnded; }))
      << "the cancel never ended the run";
  EXPECT_EQ(TextOf(teaching.Result()), Wide(texts::kTeachingCancelled));
  EXPECT_EQ(h.Bytes("Base/Words.Dat"), before);
  // The window stays to say so, until closed.
  EXPECT_TRUE(Visible(teaching.Handle()));
  PressKey(teaching.Button(), VK_ESCAPE);
  Pump(h.window.get());
  EXPECT_FALSE(Visible(teaching.Handle()));
}

TEST(TeachingWindowTest, DrawsTheProgressTheModelGives) {
  KnowledgeHarness h;
  h.Show();
  TeachingWindow& teaching = h.Teaching();
  teaching.OpenTeaching();
  HWND bar = teaching.Progress();
  const auto marquee = [bar] { return (GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) != 0; };

  teaching.SetTeachingProgress(40);
  EXPECT_FALSE(marquee());
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 40);
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
  teaching.SetTeachingProgress(kProgressUnknown);
  EXPECT_TRUE(marquee());
  teaching.SetTeachingProgress(75);
  EXPECT_FALSE(marquee());
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 75);

  teaching.SetCancelEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(teaching.Button()));
  teaching.SetCancelEnabled(true);
  EXPECT_TRUE(IsWindowEnabled(teaching.Button()));
  teaching.CloseTeaching();
}

TEST(TeachingWindowTest, ADroppedFileIsTaughtOnlyAfterYes) {
  const struct {
    const char* name;
    std::size_t button;  // 0 "Да", 1 "Нет"
    bool taught;
  } kCases[] = {{"yes", 0, true}, {"no", 1, false}};
  for (const auto& answer : kCases) {
    SCOPED_TRACE(answer.name);
    KnowledgeHarness h;
    h.Show();
    const std::string path = h.WriteFile("Оля и я.txt", kSmallDialogue);
    const std::string before = h.Bytes("Base/Words.Dat");
    h.questions.answers.push_back(Pressed(answer.button));

    PostMessageW(h.window->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({path})), 0);
    ASSERT_TRUE(h.PumpUntil([&] { return !h.questions.asked.empty(); })) << "no question";
    const Question& question = h.questions.asked[0];
    EXPECT_EQ(question.text, texts::Fill(texts::kTeachDroppedFile, {"Оля и я.txt"}));
    EXPECT_EQ(question.buttons, (std::vector<std::string>{std::string(texts::kYes),
                                                          std::string(texts::kNo)}));
    EXPECT_EQ(h.questions.owners[0], h.window->Handle());

    TeachingModel& model = h.Teaching().Model();
    if (answer.taught) {
      ASSERT_TRUE(h.PumpUntil([&] { return model.CurrentStep() == TeachingModel::Step::kEnded; }));
      EXPECT_EQ(h.KnowledgeLines().back(),
                "КУДА ТЫ ПОЕДЕШЬ ЭТИМ ЛЕТОМ^На море, к бабушке в Анапу.;");
    } else {
      Pump(h.window.get(), 20);
      EXPECT_EQ(model.CurrentStep(), TeachingModel::Step::kNone);
      EXPECT_FALSE(Visible(h.Teaching().Handle()));
      EXPECT_EQ(h.Bytes("Base/Words.Dat"), before);
    }
  }
}

}  // namespace
}  // namespace besedka::win32_test
