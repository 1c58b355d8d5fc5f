// Teaching and correcting on threads of their own while the chat goes on,
// on a real phrase base on the disk: each job with a disk file system of
// its own, the dialogue with another, kept apart by the base lock only. The
// threads meet at latches, so that turns run while a job reads and while it
// holds the lock; whatever the order, nothing a turn learned and nothing a
// job wrote is lost. Built with -fsanitize=thread, this is the test that
// tells a data race.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/base_files.h"
#include "base/file_system.h"
#include "base/line_store.h"
#include "cp1251_literals.h"
#include "engine/dialogue.h"
#include "fixed_date_time.h"
#include "recording_correction_view.h"
#include "recording_teaching_view.h"
#include "rich_text_of.h"
#include "scripted_random.h"
#include "test_latch.h"
#include "temp_folder.h"
#include "text/cp1251.h"
#include "window/correction_model.h"
#include "window/teaching_model.h"

namespace besedka::window_test {
namespace {

using test_support::W;
using Lines = std::vector<std::string>;

// A disk file system of the job's own whose lock, once taken, runs a hook.
class DiskWithLockHook : public FileSystem {
 public:
  DiskWithLockHook(const std::filesystem::path& dir, std::function<void()> on_lock)
      : disk_(MakeDiskFileSystem(dir)), on_lock_(std::move(on_lock)) {}
  ReadStatus ReadFileInPieces(std::string_view name, ByteSink& sink) override {
    return disk_->ReadFileInPieces(name, sink);
  }
  WriteStatus ReplaceFileFrom(std::string_view name, const ContentWriter& write) override {
    return disk_->ReplaceFileFrom(name, write);
  }
  FileStamp StampOf(std::string_view name) override {
    return disk_->StampOf(name);
  }
  std::unique_ptr<BaseLock> LockBase() override {
    std::unique_ptr<BaseLock> lock = disk_->LockBase();
    if (on_lock_) on_lock_();
    return lock;
  }

 private:
  std::unique_ptr<FileSystem> disk_;
  std::function<void()> on_lock_;
};

class KnowledgeJobsTest : public ::testing::Test {
 protected:
  KnowledgeJobsTest()
      : chat_files_(MakeDiskFileSystem(folder_.path())),
        dialogue_(*chat_files_, random_, clock_) {
    using test_support::RichTextOf;
    folder_.Write("Base/Words.Dat", RichTextOf(W({"СЛОВА", "ОТВЕТ.^Глупость.;Понятно.;"})));
    folder_.Write("Base/W1.Dat", RichTextOf(W({"Вопрос?"})));
    folder_.Write("Base/W2.Dat", RichTextOf(W({"Ответ."})));
    for (const char* list : {"Pause", "Povtor", "BigString", "X"}) {
      folder_.Write(std::string("Base/") + list + ".Dat", RichTextOf(W({"Да."})));
    }
    folder_.Write("Base/Log.Tovrel", "");
  }

  void Say(std::string_view utf8) {
    const SayOutcome outcome = dialogue_.Say(Utf8ToCp1251(utf8));
    EXPECT_TRUE(outcome.completed) << outcome.error;
  }
  Lines Words() {
    const std::unique_ptr<FileSystem> files = MakeDiskFileSystem(folder_.path());
    LineStore store(files.get());
    store.LoadFromFile(kWordsFile);
    Lines lines;
    for (const std::string& line : store.Lines()) lines.push_back(Cp1251ToUtf8(line));
    return lines;
  }
  static bool Holds(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  test_support::TempFolder folder_;
  std::unique_ptr<FileSystem> chat_files_;
  test_support::ScriptedRandom random_;
  test_support::FixedDateTime clock_;
  Dialogue dialogue_;
};

TEST_F(KnowledgeJobsTest, TeachingOnItsThreadWhileTurnsRunLosesNothing) {
  std::string dialogue;
  for (int i = 0; i < 200; ++i) {
    dialogue += "Какая погода будет завтра в городе номер " + std::to_string(i) + "?\n";
    dialogue += "Обещают солнце и тепло.\n\n";
  }
  folder_.Write("Загрузки/погода.txt", dialogue);

  RecordingTeachingView view;
  view.on_thread = true;
  Latch reading(1);
  Latch turns_said(1);
  Latch saving(1);
  TeachingModel model(
      view,
      [this, &saving] {
        return std::make_unique<DiskWithLockHook>(folder_.path(),
                                                  [&saving] { saving.count_down(); });
      },
      [&](const std::string& path) {
        FileToTeach file = OpenFileToTeach(path);
        reading.count_down();
        turns_said.wait();
        return file;
      });

  model.OnFilesChosen({test_support::Utf8Of(folder_ / "Загрузки/погода.txt")});
  // Turns while the job reads.
  reading.wait();
  Say("ну что");
  Say("всё хорошо");
  turns_said.count_down();
  view.WaitForJob();
  model.OnJobTick();
  ASSERT_EQ(model.CurrentStep(), TeachingModel::Step::kTeaching);
  // A turn while the job holds the lock waits for its save, then learns.
  saving.wait();
  Say("а у тебя как");
  view.WaitForJob();
  model.OnJobTick();

  ASSERT_EQ(model.CurrentStep(), TeachingModel::Step::kEnded);
  EXPECT_NE(model.ResultText().find("Ключей добавлено: 200"), std::string::npos)
      << model.ResultText();
  const Lines words = Words();
  EXPECT_TRUE(Holds(words, "КАКАЯ ПОГОДА БУДЕТ ЗАВТРА В ГОРОДЕ НОМЕР 7^Обещают солнце и тепло.;"));
  EXPECT_TRUE(Holds(words, "ВСЁ ХОРОШО.^"));
  EXPECT_TRUE(Holds(words, "А У ТЕБЯ КАК.^"));
  EXPECT_TRUE(Holds(words, "ОТВЕТ.^Глупость.;Понятно.;Всё хорошо.;А у тебя как.;"));
}

TEST_F(KnowledgeJobsTest, CorrectingOnItsThreadWhileTurnsRunNeverOverwritesThem) {
  RecordingCorrectionView view;
  view.on_thread = true;
  CorrectionModel model(view, [this] { return MakeDiskFileSystem(folder_.path()); });
  model.OnOpen();
  view.WaitForJob();
  model.OnJobTick();
  ASSERT_EQ(model.CurrentStep(), CorrectionModel::Step::kReady);
  model.OnSearchChanged("глупость");
  ASSERT_EQ(view.RowTexts(), (Lines{"Ключ: ОТВЕТ.", "    Глупость. *", "    Понятно."}));
  model.OnSelectionChanged(1);
  model.OnRemoveReply();

  // The chat goes on while the change waits, and while it is saved.
  Say("ну что");
  Say("всё хорошо");
  model.OnSave();
  Say("а у тебя как");
  view.WaitForJob();
  model.OnJobTick();
  // Whatever came first, the save or the last turn, the file changed since
  // it was loaded: nothing was written over it.
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].substr(0, view.messages[0].find('.')),
            "Пока вы исправляли, знания изменились (например, разговор продолжился)");
  EXPECT_EQ(view.pending, Lines{"Убрать ответ «Глупость.» у ключа «ОТВЕТ.»"});
  const Lines learned = Words();
  EXPECT_TRUE(Holds(learned, "ОТВЕТ.^Глупость.;Понятно.;Всё хорошо.;А у тебя как.;"));

  // Had the last turn come after the job loaded the file again, the next
  // save finds that change too; the one after it cannot.
  for (int attempt = 0; attempt < 2 && view.status != "Сохранено."; ++attempt) {
    model.OnSave();
    view.WaitForJob();
    model.OnJobTick();
  }
  EXPECT_EQ(view.status, "Сохранено.");
  const Lines words = Words();
  EXPECT_TRUE(Holds(words, "ОТВЕТ.^Понятно.;Всё хорошо.;А у тебя как.;"));
  EXPECT_TRUE(Holds(words, "ВСЁ ХОРОШО.^"));
  EXPECT_TRUE(Holds(words, "А У ТЕБЯ КАК.^"));
}

}  // namespace
}  // namespace besedka::window_test
