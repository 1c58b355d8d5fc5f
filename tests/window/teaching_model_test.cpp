// The teaching window's model driven as a window drives it: files chosen or
// dropped, the jobs run on the test's thread when the test says, the ticks
// stepped by hand; the progress, the question whom to teach from, the
// summary, cancels that write nothing, and files that cannot be used.
#include "window/teaching_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "base/base_files.h"
#include "base/line_store.h"
#include "cp1251_literals.h"
#include "fault_file_system.h"
#include "memory_file_system.h"
#include "recording_teaching_view.h"
#include "rich_text_of.h"
#include "small_base.h"
#include "text/cp1251.h"

namespace besedka::window_test {
namespace {

using test_support::FaultFileSystem;
using test_support::MemoryFileSystem;
using Lines = std::vector<std::string>;
using Step = TeachingModel::Step;

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(BESEDKA_SOURCE_DIR) + "/tests/knowledge/fixtures/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A stream over content that calls on_read each time the reader asks for
// more, in pieces of at most piece bytes: a hook into the middle of a read.
class HookedBuffer : public std::streambuf {
 public:
  HookedBuffer(std::string content, std::size_t piece, std::function<void()> on_read)
      : content_(std::move(content)), piece_(piece), on_read_(std::move(on_read)) {}

 protected:
  int_type underflow() override {
    if (at_ >= content_.size()) return traits_type::eof();
    if (on_read_) on_read_();
    char* begin = content_.data() + at_;
    const std::size_t size = std::min(piece_, content_.size() - at_);
    at_ += size;
    setg(begin, begin, begin + size);
    return traits_type::to_int_type(*begin);
  }

 private:
  std::string content_;
  std::size_t piece_;
  std::function<void()> on_read_;
  std::size_t at_ = 0;
};

class HookedStream : public std::istream {
 public:
  HookedStream(std::string content, std::size_t piece, std::function<void()> on_read)
      : std::istream(nullptr), buffer_(std::move(content), piece, std::move(on_read)) {
    rdbuf(&buffer_);
  }

 private:
  HookedBuffer buffer_;
};

// A dialogue of many lines, each pair a phrase that can be a key and its
// answer.
std::string LongDialogue(int pairs) {
  std::string text;
  for (int i = 0; i < pairs; ++i) {
    text += "Как прошёл твой день номер " + std::to_string(i) + "?\n";
    text += "Хорошо, спасибо, день номер " + std::to_string(i) + " был отличный.\n\n";
  }
  return text;
}

class TeachingModelTest : public ::testing::Test {
 protected:
  TeachingModelTest() : faults_(memory_) {
    test_support::PutKnownAnswersBase(memory_);
    words_before_ = *memory_.Contents(kWordsFile);
  }

  // The model over the recording view; each job gets a file system of its
  // own that forwards to faults_, and files are opened from files_.
  TeachingModel& Model() { return Model(view_); }
  TeachingModel& Model(RecordingTeachingView& view) {
    model_ = std::make_unique<TeachingModel>(
        view, [this] { return std::make_unique<FileSystemWrapper>(faults_); },
        [this](const std::string& path) { return Open(path); });
    return *model_;
  }

  FileToTeach Open(const std::string& path) {
    FileToTeach opened;
    if (folders_.count(path) != 0) {
      opened.status = FileToTeach::Status::kFolder;
      return opened;
    }
    const auto file = files_.find(path);
    if (file == files_.end()) return opened;
    opened.status = FileToTeach::Status::kOpened;
    opened.size = file->second.size();
    const auto hook = on_read_.find(path);
    opened.content = std::make_unique<HookedStream>(
        file->second, piece_, hook == on_read_.end() ? nullptr : hook->second);
    return opened;
  }

  // Runs the job started last and takes its end at the next tick.
  void RunJobAndTick() {
    view_.RunJob();
    model_->OnJobTick();
  }

  Lines Words() {
    LineStore store(&memory_);
    store.LoadFromFile(kWordsFile);
    Lines lines;
    for (const std::string& line : store.Lines()) lines.push_back(Cp1251ToUtf8(line));
    return lines;
  }
  bool WordsUnchanged() { return *memory_.Contents(kWordsFile) == words_before_; }

  MemoryFileSystem memory_;
  FaultFileSystem faults_;
  std::string words_before_;
  std::map<std::string, std::string> files_;
  std::map<std::string, std::function<void()>> on_read_;
  std::set<std::string> folders_;
  std::size_t piece_ = 4096;
  RecordingTeachingView view_;
  std::unique_ptr<TeachingModel> model_;
};

// --- A whole run ------------------------------------------------------------------

TEST_F(TeachingModelTest, TeachesTwoExportsAsksWhomAndSummarisesInRussian) {
  files_["/home/olya/Загрузки/result.json"] = Fixture("telegram_chat.json");
  files_["/home/olya/WhatsApp Chat with Оля.txt"] = Fixture("whatsapp_android.txt");
  Model().OnFilesChosen({"/home/olya/Загрузки/result.json", "/home/olya/WhatsApp Chat with Оля.txt"});

  EXPECT_TRUE(view_.open);
  EXPECT_TRUE(view_.cancel_enabled);
  EXPECT_EQ(view_.stage, "Чтение файла «result.json»...");
  EXPECT_EQ(view_.progress, 0);
  EXPECT_EQ(view_.ticks, kJobTickMs);
  ASSERT_EQ(view_.jobs.size(), 1u);
  EXPECT_TRUE(model_->Running());
  EXPECT_FALSE(view_.teach_from_file_enabled);
  // Nothing happens before the job has run.
  model_->OnJobTick();
  EXPECT_TRUE(view_.choice_questions.empty());

  view_.choice_answers.push_back(0);  // всех
  RunJobAndTick();
  ASSERT_EQ(view_.choice_questions.size(), 1u);
  const RecordingTeachingView::Choice& asked = view_.choice_questions[0];
  EXPECT_EQ(asked.title, "Чьи ответы выучить?");
  EXPECT_EQ(asked.question.substr(0, asked.question.find('.')), "В файлах пишут разные люди");
  // "всех" first: the view chooses the first at first.
  EXPECT_EQ(asked.choices, (Lines{"всех", "Оля Петрова (сообщений: 5)", "Саша (сообщений: 7)",
                                  "Оля (сообщений: 4)", "Петя (сообщений: 1)"}));
  // While the question was open no job ran; now the teaching does.
  ASSERT_EQ(view_.jobs.size(), 2u);
  EXPECT_EQ(view_.stage, "Обучение...");
  EXPECT_TRUE(WordsUnchanged());

  RunJobAndTick();
  EXPECT_EQ(model_->CurrentStep(), Step::kEnded);
  EXPECT_FALSE(view_.ticks.has_value());
  EXPECT_FALSE(view_.cancel_enabled);
  // The figures README's example gives for the same two files.
  EXPECT_EQ(view_.result,
            "Обучение окончено, знания сохранены.\n"
            "Прочитан «result.json»: выгрузка Telegram, сообщений: 10, людей: 2.\n"
            "Прочитан «WhatsApp Chat with Оля.txt»: чат WhatsApp, сообщений: 10, людей: 3.\n"
            "Выучены ответы всех.\n"
            "Пар «фраза — ответ» прочитано: 7\n"
            "Ключей добавлено: 6\n"
            "Ответов добавлено: 7\n"
            "Ответов уже известных: 0\n"
            "Ключей, скрытых ключом выше: 0\n"
            "Пропущено: 7\n"
            "  служебные сообщения и уведомления: 3\n"
            "  стикеры и вложения без текста: 2\n"
            "  удалённые сообщения: 1\n"
            "  пересланные сообщения: 1");
  EXPECT_EQ(Words().size(), 7u);
  EXPECT_EQ(faults_.writes_of(kWordsFile), 1);
  // The main window shows its count anew, and the menu item is back.
  EXPECT_EQ(view_.knowledge_taught, 1);
  EXPECT_TRUE(view_.teach_from_file_enabled);

  // Taught again from one of the files: nothing new, nothing written.
  model_->OnFilesChosen({"/home/olya/Загрузки/result.json"});
  EXPECT_EQ(view_.opened, 2);
  EXPECT_FALSE(view_.result.has_value());
  view_.choice_answers.push_back(0);
  RunJobAndTick();
  const std::string& one_file = view_.choice_questions.back().question;
  EXPECT_EQ(one_file.substr(0, one_file.find('.')), "В файле пишут разные люди");
  RunJobAndTick();
  EXPECT_EQ(view_.result->substr(0, view_.result->find('\n')), "Ничего нового: знания не изменились.");
  EXPECT_EQ(faults_.writes_of(kWordsFile), 1);
  EXPECT_EQ(view_.knowledge_taught, 1);

  model_->OnClose();
  EXPECT_FALSE(view_.open);
  EXPECT_EQ(model_->CurrentStep(), Step::kNone);
}

TEST_F(TeachingModelTest, TeachingOnePersonTeachesOnlyTheirAnswers) {
  files_["/chats/result.json"] = Fixture("telegram_chat.json");
  files_["/chats/dialogue.txt"] = "Привет, как твои дела сегодня?\nОтлично, собираюсь в кино.\n";
  Model().OnFilesChosen({"/chats/result.json", "/chats/dialogue.txt"});
  view_.choice_answers.push_back(2);  // Саша
  RunJobAndTick();
  ASSERT_EQ(view_.choice_questions.size(), 1u);
  EXPECT_EQ(view_.choice_questions[0].choices,
            (Lines{"всех", "Оля Петрова (сообщений: 5)", "Саша (сообщений: 4)"}));
  RunJobAndTick();
  const std::string& result = *view_.result;
  EXPECT_NE(result.find("\nВыучены ответы: Саша.\n"), std::string::npos) << result;
  EXPECT_NE(result.find("«dialogue.txt» не называет людей, поэтому выучен весь."), std::string::npos)
      << result;
  EXPECT_NE(result.find("  ответы других людей: "), std::string::npos) << result;
  // Саша's answers are taught, Оля's are not.
  std::string words;
  for (const std::string& line : Words()) words += line + "\n";
  EXPECT_NE(words.find("закат был просто огонь"), std::string::npos) << words;
  EXPECT_EQ(words.find("Давай, только после обеда"), std::string::npos) << words;
}

TEST_F(TeachingModelTest, FilesThatNameNobodyAreTaughtWithoutAQuestion) {
  files_["/a.txt"] = "Привет, как твои дела сегодня?\nОтлично, собираюсь в кино.\n";
  Model().OnFilesChosen({"/a.txt"});
  RunJobAndTick();
  EXPECT_TRUE(view_.choice_questions.empty());
  RunJobAndTick();
  EXPECT_EQ(view_.result->substr(0, view_.result->find('\n')), "Обучение окончено, знания сохранены.");
  EXPECT_EQ(Words().back(), "ПРИВЕТ, КАК ТВОИ ДЕЛА СЕГОДНЯ^Отлично, собираюсь в кино.;");
}

// --- Progress -------------------------------------------------------------------------

TEST_F(TeachingModelTest, TheProgressMovesWhileTheFilesAreRead) {
  const std::string first = LongDialogue(2000);
  const std::string second = LongDialogue(1000);
  files_["/first.txt"] = first;
  files_["/second.txt"] = second;
  piece_ = 64 * 1024;
  // Each time a file asks for more, the window's timer ticks.
  struct Seen {
    std::string stage;
    int progress;
  };
  std::vector<Seen> seen;
  const auto tick = [&] {
    model_->OnJobTick();
    seen.push_back({view_.stage, view_.progress});
  };
  on_read_["/first.txt"] = tick;
  on_read_["/second.txt"] = tick;
  Model().OnFilesChosen({"/first.txt", "/second.txt"});
  view_.RunJob();

  ASSERT_GE(seen.size(), 4u);
  const std::size_t total = first.size() + second.size();
  int last = -1;
  bool second_seen = false;
  for (const Seen& s : seen) {
    // Each tick shows what was reported after the piece before it.
    EXPECT_GE(s.progress, last);
    EXPECT_LT(s.progress, 100);
    last = s.progress;
    if (s.stage == "Чтение файла «second.txt» (2 из 2)...") {
      second_seen = true;
      EXPECT_GE(s.progress, static_cast<int>(first.size() * 100 / total) - 1);
    } else {
      EXPECT_EQ(s.stage, "Чтение файла «first.txt» (1 из 2)...");
    }
  }
  EXPECT_TRUE(second_seen);
  EXPECT_GT(last, 50);

  model_->OnJobTick();
  EXPECT_EQ(view_.stage, "Обучение...");
  RunJobAndTick();
  EXPECT_EQ(view_.result->substr(0, view_.result->find('\n')), "Обучение окончено, знания сохранены.");
}

// --- Cancel ------------------------------------------------------------------------------

TEST_F(TeachingModelTest, ACancelWhileReadingWritesNothingAndSaysSo) {
  // Several blocks of reading: the first is read where the job runs, the
  // next ones a block ahead on a thread of the reader's own.
  files_["/big.txt"] = LongDialogue(30000);
  piece_ = 64 * 1024;
  const int all_reads = static_cast<int>(files_["/big.txt"].size() / piece_) + 1;
  ASSERT_GT(all_reads, 48);
  std::atomic<int> reads = 0;
  on_read_["/big.txt"] = [&] {
    // "Отмена" pressed while the second piece is read (still on the job's thread).
    if (++reads == 2) model_->OnCancel();
  };
  Model().OnFilesChosen({"/big.txt"});
  view_.RunJob();
  EXPECT_EQ(model_->CurrentStep(), Step::kCancelling);
  EXPECT_EQ(view_.stage, "Отмена...");
  EXPECT_FALSE(view_.cancel_enabled);
  // The read stopped at its next piece: no more than the block read ahead
  // came after, well before the end.
  EXPECT_LE(reads.load(), 33);
  model_->OnJobTick();
  EXPECT_EQ(view_.result, "Обучение отменено: ничего не записано.");
  EXPECT_EQ(view_.jobs.size(), 1u);
  EXPECT_TRUE(WordsUnchanged());
  EXPECT_EQ(faults_.locks_asked(), 0);
}

TEST_F(TeachingModelTest, ACancelBeforeTheSaveWritesNothing) {
  files_["/a.txt"] = LongDialogue(10);
  Model().OnFilesChosen({"/a.txt"});
  RunJobAndTick();
  ASSERT_EQ(model_->CurrentStep(), Step::kTeaching);
  // Escape: the window stays, and the run stops.
  model_->OnClose();
  EXPECT_TRUE(view_.open);
  RunJobAndTick();
  EXPECT_EQ(view_.result, "Обучение отменено: ничего не записано.");
  EXPECT_TRUE(WordsUnchanged());
  model_->OnClose();
  EXPECT_FALSE(view_.open);
}

// A file system whose lock, once taken, runs a hook: the person presses
// "Отмена" while the knowledge is being saved.
class HookedLock : public FileSystemWrapper {
 public:
  HookedLock(FileSystem& target, std::function<void()> on_lock)
      : FileSystemWrapper(target), on_lock_(std::move(on_lock)) {}
  std::unique_ptr<BaseLock> LockBase() override {
    std::unique_ptr<BaseLock> lock = FileSystemWrapper::LockBase();
    if (on_lock_) on_lock_();
    return lock;
  }

 private:
  std::function<void()> on_lock_;
};

TEST_F(TeachingModelTest, ACancelThatComesDuringTheSaveSaysWhatWasSaved) {
  files_["/a.txt"] = "Привет, как твои дела сегодня?\nОтлично, собираюсь в кино.\n";
  model_ = std::make_unique<TeachingModel>(
      view_,
      [this] {
        return std::make_unique<HookedLock>(faults_, [this] { model_->OnCancel(); });
      },
      [this](const std::string& path) { return Open(path); });
  model_->OnFilesChosen({"/a.txt"});
  RunJobAndTick();
  RunJobAndTick();
  EXPECT_EQ(faults_.writes_of(kWordsFile), 1);
  ASSERT_TRUE(view_.result.has_value());
  // One headline, and it is true: what was written is listed under it.
  EXPECT_EQ(view_.result->substr(0, view_.result->find('\n')),
            "Отмена пришла, когда знания уже сохранялись: выученное записано.");
  EXPECT_NE(view_.result->find("Ключей добавлено: 1"), std::string::npos) << *view_.result;
  EXPECT_EQ(view_.result->find("Обучение окончено"), std::string::npos) << *view_.result;
  EXPECT_EQ(view_.knowledge_taught, 1);

  // The same file again, the base holding it already: the late cancel
  // found nothing to write, and says so alone.
  model_->OnFilesChosen({"/a.txt"});
  RunJobAndTick();
  RunJobAndTick();
  EXPECT_EQ(faults_.writes_of(kWordsFile), 1);
  EXPECT_EQ(view_.result, "Обучение отменено: ничего не записано.");
  EXPECT_EQ(view_.knowledge_taught, 1);
}

TEST_F(TeachingModelTest, ClosingTheQuestionWhomToTeachIsACancel) {
  files_["/result.json"] = Fixture("telegram_chat.json");
  Model().OnFilesChosen({"/result.json"});
  RunJobAndTick();  // no answer: Escape
  EXPECT_EQ(view_.result, "Обучение отменено: ничего не записано.");
  EXPECT_EQ(view_.jobs.size(), 1u);
  EXPECT_TRUE(WordsUnchanged());
  EXPECT_TRUE(view_.teach_from_file_enabled);
}

TEST_F(TeachingModelTest, CancelPressedWhileTheQuestionWhomToTeachIsOpenTeachesNothing) {
  files_["/result.json"] = Fixture("telegram_chat.json");
  Model().OnFilesChosen({"/result.json"});
  // "Отмена" in the teaching window behind the question; then the person
  // answers the question all the same.
  view_.while_asking = [this] { model_->OnCancel(); };
  view_.choice_answers.push_back(0);
  RunJobAndTick();
  EXPECT_EQ(view_.choice_questions.size(), 1u);
  EXPECT_EQ(view_.result, "Обучение отменено: ничего не записано.");
  EXPECT_EQ(view_.jobs.size(), 1u);
  EXPECT_TRUE(WordsUnchanged());
  EXPECT_EQ(faults_.locks_asked(), 0);
}

TEST_F(TeachingModelTest, AnEmptyFileIsSaidToBeEmpty) {
  const struct {
    const char* what;
    Lines files;
    std::string result;
  } kCases[] = {
      {"no byte", {"/empty.txt"},
       "Ничего не выучено и ничего не записано: «empty.txt» пуст: в нём нет ни строки текста."},
      {"only blank lines", {"/blank.txt"},
       "Ничего не выучено и ничего не записано: «blank.txt» пуст: в нём нет ни строки текста."},
      {"beside one that teaches", {"/empty.txt", "/a.txt"},
       "Обучение окончено, знания сохранены.\n"
       "«empty.txt» пуст: в нём нет ни строки текста.\n"
       "Прочитан «a.txt»: диалог, строк: 2.\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    files_.clear();
    files_["/empty.txt"] = "";
    files_["/blank.txt"] = "\n  \r\n\n";
    files_["/a.txt"] = "Привет, как твои дела сегодня?\nОтлично, собираюсь в кино.\n";
    RecordingTeachingView view;
    Model(view).OnFilesChosen(c.files);
    view.RunJob();
    model_->OnJobTick();
    if (view.jobs.size() == 2) {
      view.RunJob();
      model_->OnJobTick();
    }
    ASSERT_TRUE(view.result.has_value());
    EXPECT_EQ(view.result->substr(0, c.result.size()), c.result);
    EXPECT_EQ(view.jobs.size(), c.files.size());
  }
}

// --- Files that cannot be used ----------------------------------------------------------

TEST_F(TeachingModelTest, AFileThatCannotBeUsedEndsTheRunWithItsNameAndWritesNothing) {
  const std::string telegram = Fixture("telegram_chat.json");
  static constexpr char kPngStart[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10";
  const std::string png(kPngStart, sizeof kPngStart - 1);
  struct Case {
    const char* what;
    std::string content;  // none: the file cannot be opened
    const char* result;
  };
  const Case cases[] = {
      {"missing", "",
       "Ничего не выучено и ничего не записано: «chat.json» не открывается. Есть ли такой "
       "файл, и можно ли его читать?"},
      {"a folder", "", "Ничего не выучено и ничего не записано: «chat.json» — это папка, а не файл."},
      {"a picture", png,
       "Ничего не выучено и ничего не записано: «chat.json» — не текст (картинка, архив или "
       "программа?)."},
      {"a cut export", telegram.substr(0, telegram.size() / 2),
       "Ничего не выучено и ничего не записано: «chat.json» обрывается на строке 72, не дойдя "
       "до конца: выгрузка обрезана?"},
      {"broken JSON", "{\"messages\": [}",
       "Ничего не выучено и ничего не записано: «chat.json»: на строке 1 испорчен JSON."},
      {"JSON of something else", "{\"name\": \"Оля\"}",
       "Ничего не выучено и ничего не записано: «chat.json» — JSON, но не выгрузка Telegram "
       "Desktop: в нём нет списка сообщений чата («messages») или списка чатов («chats»)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_.clear();
    folders_.clear();
    if (std::string(c.what) == "a folder") folders_.insert("/x/chat.json");
    else if (!c.content.empty()) files_["/x/chat.json"] = c.content;
    // A good file first: nothing of it is taught either.
    files_["/x/good.txt"] = "Привет, как твои дела сегодня?\nОтлично, собираюсь в кино.\n";
    RecordingTeachingView view;
    Model(view).OnFilesChosen({"/x/good.txt", "/x/chat.json"});
    view.RunJob();
    model_->OnJobTick();
    EXPECT_EQ(view.result, c.result);
    EXPECT_EQ(model_->CurrentStep(), Step::kEnded);
    EXPECT_EQ(view.jobs.size(), 1u);
    EXPECT_TRUE(WordsUnchanged());
  }
}

TEST_F(TeachingModelTest, AKnowledgeFileThatCannotBeSavedIsReported) {
  files_["/a.txt"] = "Привет, как твои дела сегодня?\nОтлично, собираюсь в кино.\n";
  // A full disk: the system's reason and the file follow the message.
  faults_.FailWrite(kWordsFile, WriteStatus::kWriteFailed);
  faults_.SetWriteFailureReason("No space left on device");
  Model().OnFilesChosen({"/a.txt"});
  RunJobAndTick();
  RunJobAndTick();
  EXPECT_EQ(view_.result, "Ничего не выучено и ничего не записано: Failed to Save Stream "
                          "(Base\\Words.Dat: No space left on device)");
  EXPECT_TRUE(WordsUnchanged());

  faults_.FailWrite(kWordsFile, WriteStatus::kCannotCreate);
  Model().OnFilesChosen({"/a.txt"});
  RunJobAndTick();
  RunJobAndTick();
  EXPECT_EQ(view_.result,
            "Ничего не выучено и ничего не записано: Cannot create file Base\\Words.Dat");
  EXPECT_TRUE(WordsUnchanged());
}

TEST_F(TeachingModelTest, ACutKnowledgeFileIsKeptAndTheSummarySaysSoFirst) {
  files_["/a.txt"] = "Привет, как твои дела сегодня?\nОтлично, собираюсь в кино.\n";
  const std::string whole = test_support::RichTextOf(test_support::W({"СЛОВА", "КАК ДЕЛА^Хорошо.;"}));
  memory_.Put(kWordsFile, whole.substr(0, whole.size() - 10));
  Model().OnFilesChosen({"/a.txt"});
  RunJobAndTick();
  RunJobAndTick();
  ASSERT_TRUE(view_.result);
  EXPECT_TRUE(view_.result->starts_with("Файл Base\\Words.Dat был обрезан; прежде чем записать "
                                        "его, он сохранён как был: Base\\Words.Dat.damaged\n"))
      << *view_.result;
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat.damaged"), whole.substr(0, whole.size() - 10));
}

// --- Dropped files and one run at a time ------------------------------------------------

TEST_F(TeachingModelTest, ADroppedFileIsTaughtOnlyAfterTheQuestion) {
  files_["/home/olya/chat.txt"] = "Привет, как твои дела сегодня?\nОтлично, собираюсь в кино.\n";
  Model().OnFilesDropped({"/home/olya/chat.txt"});
  EXPECT_EQ(view_.yes_no_questions, Lines{"Научить из файла «chat.txt»?"});
  EXPECT_FALSE(view_.open);
  EXPECT_TRUE(view_.jobs.empty());

  view_.yes_no_answers.push_back(true);
  model_->OnFilesDropped({"/home/olya/chat.txt", "C:\\Users\\Оля\\b.json"});
  EXPECT_EQ(view_.yes_no_questions.back(), "Научить из файлов «chat.txt», «b.json»?");
  EXPECT_TRUE(view_.open);
  EXPECT_EQ(view_.jobs.size(), 1u);
}

TEST_F(TeachingModelTest, OnlyOneRunAtATime) {
  files_["/a.txt"] = LongDialogue(10);
  Model().OnFilesChosen({"/a.txt"});
  model_->OnFilesChosen({"/a.txt"});
  model_->OnFilesDropped({"/a.txt"});
  EXPECT_EQ(view_.messages, (Lines{"Обучение уже идёт. Дождитесь его конца или отмените его.",
                                   "Обучение уже идёт. Дождитесь его конца или отмените его."}));
  EXPECT_TRUE(view_.yes_no_questions.empty());
  EXPECT_EQ(view_.jobs.size(), 1u);
  EXPECT_EQ(view_.opened, 1);
}

}  // namespace
}  // namespace besedka::window_test
