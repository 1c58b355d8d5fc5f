// The main window's menu "Знания" and what hangs on it: "Научить из
// файла..." with the desktop's file dialog, files dropped onto the window,
// the teaching window and the window "Найти и исправить". The main window
// only builds it and hands it its menu bar and the controls that take
// dropped files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QStringList>

#include "window/background_job.h"
#include "window/teaching_model.h"

class QAction;
class QEvent;
class QMenu;
class QMenuBar;
class QMimeData;
class QWidget;

namespace besedka {

class CorrectionWindow;
class TeachingWindow;

// Asks for the files to teach from: the dialog's parent, title and filters
// (as QFileDialog takes them); the paths chosen, none when cancelled.
using FileChooser =
    std::function<QStringList(QWidget* parent, const QString& title, const QString& filters)>;

// The desktop's own file dialog, several files allowed.
QStringList ChooseFilesWithDialog(QWidget* parent, const QString& title, const QString& filters);

// The filters of kTeachingFileFilters as QFileDialog takes them.
QString TeachingFileFilters();

// The local files a drag carries, as UTF-8 paths; none for anything else.
std::vector<std::string> LocalFilesIn(const QMimeData* data);

// Its objects: "KnowledgeMenu" (the menu), "TeachFromFileAction",
// "FindAndCorrectAction", and the windows "TeachingWindow" and
// "CorrectionWindow".
class KnowledgeMenu : public QObject {
  Q_OBJECT

 public:
  // Adds the menu to bar; the windows stand over window. Each job of
  // theirs gets a file system from make_files.
  KnowledgeMenu(QWidget* window, QMenuBar* bar, FileSystemMaker make_files,
                FileOpener open = OpenFileToTeach);

  // Files dropped onto widget (the window or one of its controls) go to
  // the teaching model.
  void TakeDropsOn(QWidget* widget);
  // Tests put a chooser that answers instead of the dialog.
  void SetFileChooser(FileChooser chooser) { choose_files_ = std::move(chooser); }

  TeachingWindow& Teaching() { return *teaching_; }
  CorrectionWindow& Correction() { return *correction_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TeachFromFile();

  QWidget* window_;
  QMenu* menu_ = nullptr;
  QAction* teach_action_ = nullptr;
  QAction* correct_action_ = nullptr;
  TeachingWindow* teaching_ = nullptr;
  CorrectionWindow* correction_ = nullptr;
  FileChooser choose_files_ = ChooseFilesWithDialog;
};

}  // namespace besedka
