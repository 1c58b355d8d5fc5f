// The Qt window over a phrase base in a temporary folder on disk, as the
// program runs: the dialogue and every job of the knowledge windows each
// with a disk file system of the folder. Helpers to answer the boxes the
// windows open and to read the knowledge file back.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "base/file_system.h"
#include "base/line_store.h"
#include "cp1251_literals.h"
#include "engine/dialogue.h"
#include "fixed_date_time.h"
#include "qt/correction_window.h"
#include "qt/error_reporter.h"
#include "qt/knowledge_menu.h"
#include "qt/main_window.h"
#include "qt/teaching_window.h"
#include "scripted_random.h"
#include "small_base.h"
#include "temp_folder.h"
#include "text/cp1251.h"
#include "window_harness.h"

namespace besedka::test_support {

// The knowledge file every knowledge test starts from (UTF-8 lines).
inline std::vector<std::string> StartingKnowledge() {
  return {"СЛОВА", "КАК ДЕЛА У ТЕБЯ?^Хорошо.;Плохо.;Отлично.;",
          "ЧТО ТЫ ДЕЛАЕШЬ СЕЙЧАС?^Читаю книгу.;"};
}

struct KnowledgeHarness {
  KnowledgeHarness() {
    KnownAnswersBase().WriteInto(folder.path());
    WriteWords(StartingKnowledge());
    files = MakeDiskFileSystem(folder.path());
    dialogue = std::make_unique<Dialogue>(*files, random, clock);
    window = std::make_unique<MainWindow>(*dialogue, errors, [dir = folder.path()] {
      return MakeDiskFileSystem(dir);
    });
    window->findChild<QTimer*>(QStringLiteral("IdleTimer"))->stop();
    window->Model().OnLoadingTick();
    window->show();
  }
  ~KnowledgeHarness() {
    // The windows go before the folder does.
    window.reset();
  }

  void WriteWords(const std::vector<std::string>& utf8_lines) const {
    std::vector<std::string> lines;
    for (const std::string& line : utf8_lines) lines.push_back(Utf8ToCp1251(line));
    folder.Write("Base/Words.Dat", CrLfLines(lines));
  }
  std::string WordsBytes() const { return folder.Read("Base/Words.Dat"); }
  // The knowledge file's lines as the program reads them, in UTF-8.
  std::vector<std::string> Words() const {
    const std::unique_ptr<FileSystem> disk = MakeDiskFileSystem(folder.path());
    LineStore store(disk.get());
    store.LoadFromFile("Base\\Words.Dat");
    std::vector<std::string> lines;
    for (const std::string& line : store.Lines()) lines.push_back(Cp1251ToUtf8(line));
    return lines;
  }
  // A file beside the base, its path in UTF-8.
  std::string WriteFile(const std::string& name, const std::string& content) const {
    folder.Write(name, content);
    return Utf8Of(folder / name);
  }

  QAction* Action(const char* name) const {
    return window->findChild<QAction*>(QString::fromLatin1(name));
  }
  TeachingWindow& Teaching() const { return window->Knowledge().Teaching(); }
  CorrectionWindow& Correction() const { return window->Knowledge().Correction(); }
  template <typename T>
  static T* In(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("no child %s", name);
    return child;
  }

  TempFolder folder;
  std::unique_ptr<FileSystem> files;
  ScriptedRandom random;
  FixedDateTime clock;
  std::unique_ptr<Dialogue> dialogue;
  RecordingErrorReporter errors;
  std::unique_ptr<MainWindow> window;
};

// What a box said, and with which button it was answered.
struct BoxSeen {
  QString name;  // the box's object name
  QString text;  // its message or question
};

// The text a box shows: a message box's, or its question's label.
inline QString TextOf(QWidget* box) {
  if (auto* message = qobject_cast<QMessageBox*>(box)) return message->text();
  if (auto* question = box->findChild<QLabel*>(QStringLiteral("Question"))) {
    return question->text();
  }
  return QString();
}

// Once the next box opens (modal, in the loop it runs), records it into
// seen and calls answer on it; answer clicks a button or presses a key.
inline void WhenBoxOpens(std::vector<BoxSeen>& seen, std::function<void(QWidget*)> answer) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, answer = std::move(answer)] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    seen.push_back({box->objectName(), TextOf(box)});
    answer(box);
  });
  poll->start();
}

// An answer that clicks the box's button named name.
inline std::function<void(QWidget*)> Click(const char* name) {
  return [name](QWidget* box) {
    auto* button = box->findChild<QPushButton*>(QString::fromLatin1(name));
    if (button == nullptr) qFatal("no button %s", name);
    button->click();
  };
}

inline std::function<void(QWidget*)> PressEscape() {
  return [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); };
}

inline QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace besedka::test_support
